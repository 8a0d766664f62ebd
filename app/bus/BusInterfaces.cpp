#include "app/bus/BusInterfaces.h"

#include <dbus/dbus.h>

namespace bus {

const std::vector<Method>& Methods() {
  static const std::vector<Method> methods = {
      {kKeyboard, "Delivery", "", "", "sii", "outcome,failed,transfers"},
      {kKeyboard, "Apply", "", "", "", ""},
      {kKeyboard, "Reset", "", "", "", ""},
      {kProfiles, "List", "", "", "a(is)", "profiles"},
      {kProfiles, "Select", "i", "profile", "", ""},
      {kProfiles, "Add", "s", "name", "i", "profile"},
      {kProfiles, "Rename", "is", "profile,name", "", ""},
      {kProfiles, "Delete", "i", "profile", "", ""},
      {kProfiles, "Export", "is", "profile,path", "", ""},
      {kProfiles, "ExportFile", "isb", "profile,path,replace", "", ""},
      {kProfiles, "Import", "s", "path", "i", "profile"},
      {kProfiles, "AddRule", "is", "profile,program", "", ""},
      {kProfiles, "RemoveRule", "is", "profile,program", "", ""},
      {kProfiles, "SetRuleEnabled", "isb", "profile,program,enabled", "", ""},
      {kProfiles, "SetDefault", "i", "profile", "", ""},
      {kKeys, "List", "i", "profile", "a(sss)", "keys"},
      {kKeys, "Assign", "iss", "profile,key,function", "", ""},
      {kKeys, "AssignMacro", "isi", "profile,key,macro", "", ""},
      {kKeys, "AssignShortcut", "isi", "profile,key,shortcut", "", ""},
      {kKeys, "AssignAction", "isss", "profile,key,action,value", "", ""},
      {kKeys, "Disable", "is", "profile,key", "", ""},
      {kKeys, "Restore", "is", "profile,key", "", ""},
      {kSession, "SetLight", "ss", "event,choice", "", ""},
      {kSession, "SetIdleMinutes", "i", "minutes", "", ""},
      {kMacros, "List", "", "", "a(is)", "macros"},
      {kMacros, "Get", "i", "macro", "sia(iiis)", "name,play_times,events"},
      {kMacros, "Add", "s", "name", "i", "macro"},
      {kMacros, "Rename", "is", "macro,name", "", ""},
      {kMacros, "Copy", "i", "macro", "i", "copy"},
      {kMacros, "SetPlayback", "iiii", "macro,play_times,delay_type,delay_ms", "", ""},
      {kMacros, "Delete", "i", "macro", "", ""},
      {kMacros, "Import", "s", "path", "i", "macro"},
      {kMacros, "Export", "is", "macro,path", "", ""},
      {kMacros, "ExportFile", "isb", "macro,path,replace", "", ""},
      {kLighting, "Modes", "", "", "a(is)", "modes"},
      {kLighting, "SetMode", "sa{sv}", "name,options", "", ""},
      {kLighting, "SetKeyColours", "a{s(yyy)}", "colours", "", ""},
      {kLighting, "SelectScheme", "i", "scheme", "", ""},
      {kLighting, "FrameKeys", "", "", "as", "keys"},
      {kLighting, "Claim", "", "", "s", "token"},
      {kLighting, "SetFrame", "ay", "colours", "", "", true},
      {kLighting, "Release", "", "", "", ""},
      {kFocus, "WindowActivated", "ss", "app_id,title", "", ""},
  };
  return methods;
}

const std::vector<Property>& Properties() {
  static const std::vector<Property> properties = {
      {kKeyboard, "Connected", "b"},
      {kKeyboard, "ConnectionMode", "s"},
      {kKeyboard, "DeviceName", "s"},
      {kKeyboard, "Accessible", "b"},
      {kProfiles, "Current", "i"},
      {kLighting, "Mode", "i"},
      {kLighting, "DirectClaimed", "b"},
      {kLighting, "LightingProgramsPort", "i"},
      {kSession, "SuspendLight", "s"},
      {kSession, "ShutdownLight", "s"},
      {kSession, "LockLight", "s"},
      {kSession, "IdleMinutes", "i"},
  };
  return properties;
}

const std::vector<Signal>& Signals() {
  static const std::vector<Signal> signals = {
      {kKeyboard, "ConnectionChanged", "bs", "connected,device_name"},
  };
  return signals;
}

const Method* FindMethod(const std::string& interface, const std::string& member) {
  const Method* found = nullptr;
  for (const Method& method : Methods()) {
    if (member != method.member) continue;
    if (interface == method.interface) return &method;
    if (interface.empty()) {
      if (found) return nullptr;
      found = &method;
    }
  }
  return found;
}

const char* InterfaceOf(DBusMessage* call) {
  if (const char* named = dbus_message_get_interface(call)) return named;
  const Method* method = FindMethod("", dbus_message_get_member(call));
  return method ? method->interface : "";
}

namespace {

// "ias" and "profile,names" to one <arg> per complete type.
std::string Arguments(const char* types, const char* names, const char* direction) {
  std::string xml;
  if (types == nullptr || *types == '\0') return xml;
  std::string rest = names;
  DBusSignatureIter iter;
  dbus_signature_iter_init(&iter, types);
  do {
    char* type = dbus_signature_iter_get_signature(&iter);
    const size_t comma = rest.find(',');
    const std::string name = rest.substr(0, comma);
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    xml += "   <arg name=\"" + name + "\" type=\"" + type + "\"";
    if (direction != nullptr) xml += std::string(" direction=\"") + direction + "\"";
    xml += "/>\n";
    dbus_free(type);
  } while (dbus_signature_iter_next(&iter));
  return xml;
}

constexpr char kDoctype[] =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

constexpr char kStandardInterfaces[] =
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "  <method name=\"Introspect\">\n"
    "   <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
    "  </method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Peer\">\n"
    "  <method name=\"Ping\"/>\n"
    "  <method name=\"GetMachineId\">\n"
    "   <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
    "  </method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "  <method name=\"Get\">\n"
    "   <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetAll\">\n"
    "   <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"props\" type=\"a{sv}\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"Set\">\n"
    "   <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <signal name=\"PropertiesChanged\">\n"
    "   <arg name=\"interface_name\" type=\"s\"/>\n"
    "   <arg name=\"changed_properties\" type=\"a{sv}\"/>\n"
    "   <arg name=\"invalidated_properties\" type=\"as\"/>\n"
    "  </signal>\n"
    " </interface>\n";

}  // namespace

std::string IntrospectionXml() {
  std::string xml = std::string(kDoctype) + "<node>\n" + kStandardInterfaces;
  for (const char* interface : {kKeyboard, kProfiles, kKeys, kLighting, kMacros}) {
    std::string body;
    for (const Property& property : Properties()) {
      if (std::string(property.interface) != interface) continue;
      body += std::string("  <property name=\"") + property.name + "\" type=\"" + property.type +
              "\" access=\"read\">\n"
              "   <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"true\"/>\n"
              "  </property>\n";
    }
    for (const Method& method : Methods()) {
      if (std::string(method.interface) != interface) continue;
      body += std::string("  <method name=\"") + method.member + "\">\n" +
              Arguments(method.in, method.inNames, "in") + Arguments(method.out, method.outNames, "out") +
              "  </method>\n";
    }
    for (const Signal& signal : Signals()) {
      if (std::string(signal.interface) != interface) continue;
      body += std::string("  <signal name=\"") + signal.member + "\">\n" +
              Arguments(signal.args, signal.argNames, nullptr) + "  </signal>\n";
    }
    if (!body.empty()) xml += std::string(" <interface name=\"") + interface + "\">\n" + body + " </interface>\n";
  }
  return xml + "</node>\n";
}

std::string ParentIntrospectionXml(const std::string& child) {
  return std::string(kDoctype) + "<node>\n" + kStandardInterfaces + " <node name=\"" + child + "\"/>\n</node>\n";
}

}  // namespace bus
