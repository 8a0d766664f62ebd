#include "platform/linux/ui/AtSpiAnswers.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "platform/TextConvert.h"

namespace platform {

namespace {

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kApplication[] = "org.a11y.atspi.Application";
constexpr char kComponent[] = "org.a11y.atspi.Component";
constexpr char kAction[] = "org.a11y.atspi.Action";
constexpr char kValue[] = "org.a11y.atspi.Value";
constexpr char kSelection[] = "org.a11y.atspi.Selection";
constexpr char kText[] = "org.a11y.atspi.Text";
constexpr char kEditableText[] = "org.a11y.atspi.EditableText";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// AT-SPI2's coordinate types: the screen, the window, the parent.
constexpr uint32_t kCoordsScreen = 0;
constexpr uint32_t kCoordsWindow = 1;

DBusMessage* Error(DBusMessage* call, const char* name, const std::string& text) {
  return dbus_message_new_error(call, name, text.c_str());
}

DBusMessage* Gone(DBusMessage* call) {
  return Error(call, "org.freedesktop.DBus.Error.UnknownObject", "the object is gone");
}

DBusMessage* Unknown(DBusMessage* call) {
  const char* member = dbus_message_get_member(call);
  return Error(call, DBUS_ERROR_UNKNOWN_METHOD, std::string("no method ") + (member ? member : ""));
}

void AppendString(DBusMessageIter* iter, const std::string& text) {
  const char* value = text.c_str();
  dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

void AppendInt(DBusMessageIter* iter, dbus_int32_t value) { dbus_message_iter_append_basic(iter, DBUS_TYPE_INT32, &value); }
void AppendBool(DBusMessageIter* iter, bool on) {
  const dbus_bool_t value = on ? TRUE : FALSE;
  dbus_message_iter_append_basic(iter, DBUS_TYPE_BOOLEAN, &value);
}
void AppendDouble(DBusMessageIter* iter, double value) { dbus_message_iter_append_basic(iter, DBUS_TYPE_DOUBLE, &value); }

DBusMessage* ReplyBool(DBusMessage* call, bool on) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter args;
  dbus_message_iter_init_append(reply, &args);
  AppendBool(&args, on);
  return reply;
}

DBusMessage* ReplyInt(DBusMessage* call, dbus_int32_t value) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter args;
  dbus_message_iter_init_append(reply, &args);
  AppendInt(&args, value);
  return reply;
}

DBusMessage* ReplyString(DBusMessage* call, const std::string& text) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter args;
  dbus_message_iter_init_append(reply, &args);
  AppendString(&args, text);
  return reply;
}

// A reply of one empty array (no relations, no attributes, no cached items).
DBusMessage* ReplyEmptyArray(DBusMessage* call, const char* elementSignature) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter args;
  DBusMessageIter list;
  dbus_message_iter_init_append(reply, &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, elementSignature, &list);
  dbus_message_iter_close_container(&args, &list);
  return reply;
}

DBusMessage* ReplyReference(DBusMessage* call, const AtSpiContext& context, AccessibleId node, bool none) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter args;
  dbus_message_iter_init_append(reply, &args);
  if (none) {
    DBusMessageIter reference;
    dbus_message_iter_open_container(&args, DBUS_TYPE_STRUCT, nullptr, &reference);
    AppendString(&reference, "");
    const char* path = kAtSpiNullPath;
    dbus_message_iter_append_basic(&reference, DBUS_TYPE_OBJECT_PATH, &path);
    dbus_message_iter_close_container(&args, &reference);
  } else {
    AppendAtSpiReference(&args, context, node);
  }
  return reply;
}

void AppendReferenceTo(DBusMessageIter* iter, const std::string& name, const std::string& path) {
  DBusMessageIter reference;
  dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &reference);
  AppendString(&reference, name);
  const char* text = path.c_str();
  dbus_message_iter_append_basic(&reference, DBUS_TYPE_OBJECT_PATH, &text);
  dbus_message_iter_close_container(iter, &reference);
}

// The first argument of a call as an int; false when it has none.
bool IntArgument(DBusMessage* call, int position, dbus_int32_t& out) {
  DBusMessageIter args;
  if (!dbus_message_iter_init(call, &args)) return false;
  for (int i = 0; i < position; ++i) {
    if (!dbus_message_iter_next(&args)) return false;
  }
  const int type = dbus_message_iter_get_arg_type(&args);
  if (type != DBUS_TYPE_INT32 && type != DBUS_TYPE_UINT32) return false;
  dbus_message_iter_get_basic(&args, &out);
  return true;
}

// What one node answers; the node's description is read once per call.
struct Node {
  AccessibleId id = kAccessibleApplication;
  AccessibleDescription description;
  bool isApplication = false;
};

// The interfaces a node offers, as its description says.
std::vector<std::string> Interfaces(const Node& node) {
  std::vector<std::string> names = {kAccessible};
  if (node.isApplication) {
    names.emplace_back(kApplication);
    return names;
  }
  names.emplace_back(kComponent);
  if (!node.description.actions.empty()) names.emplace_back(kAction);
  if (node.description.hasValue) names.emplace_back(kValue);
  if (node.description.choosesChildren) names.emplace_back(kSelection);
  if (node.description.hasText) {
    names.emplace_back(kText);
    if (node.description.states & accessible_state::kEditable) names.emplace_back(kEditableText);
  }
  return names;
}

bool Offers(const Node& node, const char* interface) {
  for (const std::string& name : Interfaces(node)) {
    if (name == interface) return true;
  }
  return false;
}

// Appends a property's value as a variant; false for one the node lacks.
bool AppendPropertyValue(DBusMessageIter* iter, const Node& node, const std::string& interface, const std::string& name,
                         AccessibleTree& tree, const AtSpiContext& context) {
  DBusMessageIter variant;
  const AccessibleDescription& d = node.description;
  auto open = [&](const char* signature) { dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant); };
  auto close = [&] { dbus_message_iter_close_container(iter, &variant); };
  if (interface == kAccessible) {
    if (name == "Name") {
      open("s");
      AppendString(&variant, node.isApplication ? context.programName : ToUtf8(d.name));
    } else if (name == "Description") {
      open("s");
      AppendString(&variant, ToUtf8(d.description));
    } else if (name == "Locale") {
      open("s");
      AppendString(&variant, "");
    } else if (name == "AccessibleId") {
      open("s");
      AppendString(&variant, node.isApplication ? "" : std::to_string(node.id));
    } else if (name == "HelpText") {
      open("s");
      AppendString(&variant, "");
    } else if (name == "ChildCount") {
      open("i");
      AppendInt(&variant, static_cast<dbus_int32_t>(node.isApplication ? tree.TopLevels().size()
                                                                         : tree.Children(node.id).size()));
    } else if (name == "Parent") {
      open("(so)");
      if (node.isApplication) {
        AppendReferenceTo(&variant, context.desktopName, context.desktopPath.empty() ? kAtSpiNullPath : context.desktopPath);
      } else {
        AppendAtSpiReference(&variant, context, tree.Parent(node.id));
      }
    } else {
      return false;
    }
  } else if (interface == kApplication && node.isApplication) {
    if (name == "ToolkitName") {
      open("s");
      AppendString(&variant, "TaviUI");
    } else if (name == "Version" || name == "AtspiVersion") {
      open("s");
      AppendString(&variant, name == "Version" ? "1.0" : "2.1");
    } else if (name == "Id") {
      open("i");
      AppendInt(&variant, context.applicationId);
    } else {
      return false;
    }
  } else if (interface == kAction && Offers(node, kAction) && name == "NActions") {
    open("i");
    AppendInt(&variant, static_cast<dbus_int32_t>(d.actions.size()));
  } else if (interface == kValue && Offers(node, kValue)) {
    const double value = name == "MinimumValue" ? d.minimum
                         : name == "MaximumValue" ? d.maximum
                         : name == "MinimumIncrement" ? d.step
                         : d.value;
    if (name == "Text") {
      open("s");
      AppendString(&variant, "");
    } else if (name == "MinimumValue" || name == "MaximumValue" || name == "MinimumIncrement" || name == "CurrentValue") {
      open("d");
      AppendDouble(&variant, value);
    } else {
      return false;
    }
  } else if (interface == kText && Offers(node, kText)) {
    if (name == "CharacterCount") {
      open("i");
      AppendInt(&variant, static_cast<dbus_int32_t>(d.text.size()));
    } else if (name == "CaretOffset") {
      open("i");
      AppendInt(&variant, static_cast<dbus_int32_t>(d.text.size()));
    } else {
      return false;
    }
  } else if (interface == kSelection && Offers(node, kSelection) && name == "NSelectedChildren") {
    int count = 0;
    for (const AccessibleId child : tree.Children(node.id)) {
      AccessibleDescription about;
      if (tree.Describe(child, about) && (about.states & accessible_state::kSelected)) ++count;
    }
    open("i");
    AppendInt(&variant, count);
  } else {
    return false;
  }
  close();
  return true;
}

const char* const kPropertyNames[][2] = {
    {kAccessible, "Name"},          {kAccessible, "Description"},    {kAccessible, "Parent"},
    {kAccessible, "ChildCount"},    {kAccessible, "Locale"},         {kAccessible, "AccessibleId"},
    {kApplication, "ToolkitName"},  {kApplication, "Version"},       {kApplication, "AtspiVersion"},
    {kApplication, "Id"},           {kAction, "NActions"},           {kValue, "MinimumValue"},
    {kValue, "MaximumValue"},       {kValue, "MinimumIncrement"},    {kValue, "CurrentValue"},
    {kValue, "Text"},               {kText, "CharacterCount"},       {kText, "CaretOffset"},
    {kSelection, "NSelectedChildren"},
};

DBusMessage* AnswerProperties(DBusMessage* call, const Node& node, AccessibleTree& tree, AtSpiContext& context) {
  const std::string member = dbus_message_get_member(call);
  DBusMessageIter args;
  const char* interface = nullptr;
  const char* name = nullptr;
  if (!dbus_message_iter_init(call, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) {
    return Error(call, DBUS_ERROR_INVALID_ARGS, member + " takes an interface name");
  }
  dbus_message_iter_get_basic(&args, &interface);
  if (member == "GetAll") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter out;
    DBusMessageIter dict;
    dbus_message_iter_init_append(reply, &out);
    dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &dict);
    for (const auto& property : kPropertyNames) {
      if (std::strcmp(property[0], interface) != 0) continue;
      DBusMessageIter entry;
      dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      AppendString(&entry, property[1]);
      if (!AppendPropertyValue(&entry, node, interface, property[1], tree, context)) {
        dbus_message_iter_abandon_container(&dict, &entry);
        continue;
      }
      dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(&out, &dict);
    return reply;
  }
  if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) {
    return Error(call, DBUS_ERROR_INVALID_ARGS, member + " takes an interface and a property name");
  }
  dbus_message_iter_get_basic(&args, &name);
  if (member == "Set") {
    DBusMessageIter variant;
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT) {
      return Error(call, DBUS_ERROR_INVALID_ARGS, "Set takes a value");
    }
    dbus_message_iter_recurse(&args, &variant);
    const int type = dbus_message_iter_get_arg_type(&variant);
    if (node.isApplication && std::strcmp(name, "Id") == 0 && type == DBUS_TYPE_INT32) {
      dbus_message_iter_get_basic(&variant, &context.applicationId);
      return dbus_message_new_method_return(call);
    }
    if (std::strcmp(interface, kValue) == 0 && std::strcmp(name, "CurrentValue") == 0 && type == DBUS_TYPE_DOUBLE &&
        Offers(node, kValue)) {
      double value = 0;
      dbus_message_iter_get_basic(&variant, &value);
      if (!tree.SetValue(node.id, value)) return Error(call, DBUS_ERROR_FAILED, "the value was not taken");
      return dbus_message_new_method_return(call);
    }
    return Error(call, DBUS_ERROR_PROPERTY_READ_ONLY, std::string(name) + " cannot be set");
  }
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter out;
  dbus_message_iter_init_append(reply, &out);
  if (!AppendPropertyValue(&out, node, interface, name, tree, context)) {
    dbus_message_unref(reply);
    return Error(call, DBUS_ERROR_UNKNOWN_PROPERTY, std::string("no property ") + interface + "." + name);
  }
  return reply;
}

std::vector<AccessibleId> ChildrenOf(const Node& node, AccessibleTree& tree) {
  return node.isApplication ? tree.TopLevels() : tree.Children(node.id);
}

DBusMessage* AnswerAccessible(DBusMessage* call, const Node& node, AccessibleTree& tree, AtSpiContext& context) {
  const std::string member = dbus_message_get_member(call);
  if (member == "GetChildAtIndex") {
    dbus_int32_t index = 0;
    IntArgument(call, 0, index);
    const std::vector<AccessibleId> children = ChildrenOf(node, tree);
    const bool inside = index >= 0 && static_cast<size_t>(index) < children.size();
    return ReplyReference(call, context, inside ? children[index] : 0, !inside);
  }
  if (member == "GetChildren") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter list;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(so)", &list);
    for (const AccessibleId child : ChildrenOf(node, tree)) AppendAtSpiReference(&list, context, child);
    dbus_message_iter_close_container(&args, &list);
    return reply;
  }
  if (member == "GetIndexInParent") {
    if (node.isApplication) return ReplyInt(call, -1);
    const AccessibleId parent = tree.Parent(node.id);
    const std::vector<AccessibleId> siblings = parent == kAccessibleApplication ? tree.TopLevels() : tree.Children(parent);
    for (size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i] == node.id) return ReplyInt(call, static_cast<dbus_int32_t>(i));
    }
    return ReplyInt(call, -1);
  }
  if (member == "GetRelationSet") return ReplyEmptyArray(call, "(ua(so))");
  if (member == "GetRole") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_uint32_t role = node.isApplication ? 75 : AtSpiRole(node.description.role);
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &role, DBUS_TYPE_INVALID);
    return reply;
  }
  if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
    // Clients name roles themselves from the number; this is for people
    // reading the bus by hand.
    return ReplyString(call, node.isApplication ? "application" : std::to_string(AtSpiRole(node.description.role)));
  }
  if (member == "GetState") {
    uint32_t words[2] = {0, 0};
    if (!node.isApplication) AtSpiStates(node.description.states, words);
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter list;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "u", &list);
    for (const uint32_t word : words) dbus_message_iter_append_basic(&list, DBUS_TYPE_UINT32, &word);
    dbus_message_iter_close_container(&args, &list);
    return reply;
  }
  if (member == "GetAttributes") return ReplyEmptyArray(call, "{ss}");
  if (member == "GetApplication") return ReplyReference(call, context, kAccessibleApplication, false);
  if (member == "GetInterfaces") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter list;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &list);
    for (const std::string& name : Interfaces(node)) AppendString(&list, name);
    dbus_message_iter_close_container(&args, &list);
    return reply;
  }
  return Unknown(call);
}

// Extents of the node in the coordinates the client asks for.
Rect ExtentsIn(AccessibleTree& tree, AccessibleId node, uint32_t coordinates) {
  Rect extents;
  tree.ScreenExtents(node, extents);
  if (coordinates != kCoordsScreen) {
    // Window (and parent) coordinates start at the top-level window.
    AccessibleId top = node;
    for (AccessibleId up = tree.Parent(top); up != kAccessibleApplication; up = tree.Parent(top)) top = up;
    Rect window;
    if (tree.ScreenExtents(top, window)) {
      extents = {extents.left - window.left, extents.top - window.top, extents.right - window.left,
                 extents.bottom - window.top};
    }
  }
  return extents;
}

DBusMessage* AnswerComponent(DBusMessage* call, const Node& node, AccessibleTree& tree, AtSpiContext& context) {
  const std::string member = dbus_message_get_member(call);
  dbus_int32_t coordinates = kCoordsScreen;
  if (member == "GetExtents" || member == "GetPosition") {
    IntArgument(call, 0, coordinates);
    const Rect extents = ExtentsIn(tree, node.id, static_cast<uint32_t>(coordinates));
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter box;
    dbus_message_iter_init_append(reply, &args);
    if (member == "GetExtents") {
      dbus_message_iter_open_container(&args, DBUS_TYPE_STRUCT, nullptr, &box);
      for (const int value : {extents.left, extents.top, extents.Width(), extents.Height()}) AppendInt(&box, value);
      dbus_message_iter_close_container(&args, &box);
    } else {
      AppendInt(&args, extents.left);
      AppendInt(&args, extents.top);
    }
    return reply;
  }
  if (member == "GetSize") {
    const Rect extents = ExtentsIn(tree, node.id, kCoordsScreen);
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_int32_t width = extents.Width();
    const dbus_int32_t height = extents.Height();
    dbus_message_append_args(reply, DBUS_TYPE_INT32, &width, DBUS_TYPE_INT32, &height, DBUS_TYPE_INVALID);
    return reply;
  }
  if (member == "Contains" || member == "GetAccessibleAtPoint") {
    dbus_int32_t x = 0;
    dbus_int32_t y = 0;
    IntArgument(call, 0, x);
    IntArgument(call, 1, y);
    IntArgument(call, 2, coordinates);
    auto inside = [&](AccessibleId id) {
      const Rect r = ExtentsIn(tree, id, static_cast<uint32_t>(coordinates));
      return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    if (member == "Contains") return ReplyBool(call, inside(node.id));
    // The deepest node under the point, the last drawn first.
    AccessibleId found = 0;
    bool any = false;
    AccessibleId at = node.id;
    for (bool deeper = true; deeper;) {
      deeper = false;
      const std::vector<AccessibleId> children = tree.Children(at);
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (inside(*child)) {
          found = at = *child;
          any = deeper = true;
          break;
        }
      }
    }
    return ReplyReference(call, context, found, !any);
  }
  if (member == "GetLayer") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_uint32_t layer = node.description.role == AccessibleRole::Window ? 7 : 3;  // window, widget
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &layer, DBUS_TYPE_INVALID);
    return reply;
  }
  if (member == "GetMDIZOrder") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_int16_t order = 0;
    dbus_message_append_args(reply, DBUS_TYPE_INT16, &order, DBUS_TYPE_INVALID);
    return reply;
  }
  if (member == "GetAlpha") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    const double alpha = 1.0;
    dbus_message_append_args(reply, DBUS_TYPE_DOUBLE, &alpha, DBUS_TYPE_INVALID);
    return reply;
  }
  if (member == "GrabFocus") return ReplyBool(call, tree.GrabFocus(node.id));
  if (member == "ScrollTo" || member == "ScrollToPoint" || member == "SetExtents" || member == "SetPosition" ||
      member == "SetSize") {
    return ReplyBool(call, false);
  }
  return Unknown(call);
}

DBusMessage* AnswerAction(DBusMessage* call, const Node& node, AccessibleTree& tree) {
  const std::string member = dbus_message_get_member(call);
  const std::vector<std::string>& actions = node.description.actions;
  if (member == "GetActions") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter list;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(sss)", &list);
    for (const std::string& action : actions) {
      DBusMessageIter entry;
      dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &entry);
      AppendString(&entry, action);
      AppendString(&entry, action);
      AppendString(&entry, "");
      dbus_message_iter_close_container(&list, &entry);
    }
    dbus_message_iter_close_container(&args, &list);
    return reply;
  }
  dbus_int32_t index = -1;
  IntArgument(call, 0, index);
  const bool valid = index >= 0 && static_cast<size_t>(index) < actions.size();
  if (member == "DoAction") return ReplyBool(call, valid && tree.DoAction(node.id, index));
  if (member == "GetName" || member == "GetLocalizedName" || member == "GetDescription") {
    return ReplyString(call, valid ? actions[index] : "");
  }
  if (member == "GetKeyBinding") return ReplyString(call, "");
  return Unknown(call);
}

DBusMessage* AnswerSelection(DBusMessage* call, const Node& node, AccessibleTree& tree, AtSpiContext& context) {
  const std::string member = dbus_message_get_member(call);
  const std::vector<AccessibleId> children = tree.Children(node.id);
  std::vector<int> selected;
  for (size_t i = 0; i < children.size(); ++i) {
    AccessibleDescription about;
    if (tree.Describe(children[i], about) && (about.states & accessible_state::kSelected)) {
      selected.push_back(static_cast<int>(i));
    }
  }
  dbus_int32_t index = -1;
  IntArgument(call, 0, index);
  const bool validChild = index >= 0 && static_cast<size_t>(index) < children.size();
  if (member == "GetSelectedChild") {
    const bool valid = index >= 0 && static_cast<size_t>(index) < selected.size();
    return ReplyReference(call, context, valid ? children[selected[index]] : 0, !valid);
  }
  if (member == "SelectChild") return ReplyBool(call, validChild && tree.SelectChild(node.id, index));
  if (member == "IsChildSelected") {
    for (const int chosen : selected) {
      if (chosen == index) return ReplyBool(call, true);
    }
    return ReplyBool(call, false);
  }
  // One item is always chosen in the program's lists: nothing to clear.
  if (member == "DeselectSelectedChild" || member == "DeselectChild" || member == "SelectAll" ||
      member == "ClearSelection") {
    return ReplyBool(call, false);
  }
  return Unknown(call);
}

// Text offsets count characters (code points), as wide strings hold them.
std::string Slice(const std::wstring& text, int start, int end) {
  const int size = static_cast<int>(text.size());
  if (end < 0 || end > size) end = size;
  if (start < 0) start = 0;
  if (start >= end) return "";
  return ToUtf8(text.substr(start, end - start));
}

DBusMessage* AnswerText(DBusMessage* call, const Node& node, AccessibleTree& tree) {
  const std::string member = dbus_message_get_member(call);
  const std::wstring& text = node.description.text;
  const int size = static_cast<int>(text.size());
  dbus_int32_t first = 0;
  dbus_int32_t second = 0;
  IntArgument(call, 0, first);
  IntArgument(call, 1, second);
  if (member == "GetText") return ReplyString(call, Slice(text, first, second));
  if (member == "GetCharacterAtOffset") {
    return ReplyInt(call, first >= 0 && first < size ? static_cast<dbus_int32_t>(text[first]) : 0);
  }
  if (member == "GetTextAtOffset" || member == "GetStringAtOffset" || member == "GetTextBeforeOffset" ||
      member == "GetTextAfterOffset") {
    // A field holds one line: every boundary but a character's is the whole
    // text, and a character is the one at the offset.
    int start = 0;
    int end = size;
    // Boundary and granularity 0 both mean one character.
    const bool character = second == 0;
    if (character) {
      start = member == "GetTextBeforeOffset" ? first - 1 : member == "GetTextAfterOffset" ? first + 1 : first;
      end = start + 1;
      if (start < 0 || start >= size) start = end = 0;
    } else if (member == "GetTextBeforeOffset" || member == "GetTextAfterOffset") {
      start = end = 0;
    }
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    dbus_message_iter_init_append(reply, &args);
    AppendString(&args, Slice(text, start, end));
    AppendInt(&args, start);
    AppendInt(&args, end);
    return reply;
  }
  if (member == "SetCaretOffset") return ReplyBool(call, false);
  if (member == "GetNSelections") return ReplyInt(call, 0);
  if (member == "GetSelection") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_int32_t zero = 0;
    dbus_message_append_args(reply, DBUS_TYPE_INT32, &zero, DBUS_TYPE_INT32, &zero, DBUS_TYPE_INVALID);
    return reply;
  }
  if (member == "AddSelection" || member == "RemoveSelection" || member == "SetSelection") return ReplyBool(call, false);
  if (member == "GetAttributes" || member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet" ||
      member == "GetAttributeRun") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter dict;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{ss}", &dict);
    dbus_message_iter_close_container(&args, &dict);
    if (member == "GetAttributes" || member == "GetAttributeRun") {
      AppendInt(&args, 0);
      AppendInt(&args, size);
    }
    return reply;
  }
  if (member == "GetCharacterExtents" || member == "GetRangeExtents") {
    const Rect extents = ExtentsIn(tree, node.id, kCoordsScreen);
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    dbus_message_iter_init_append(reply, &args);
    for (const int value : {extents.left, extents.top, extents.Width(), extents.Height()}) AppendInt(&args, value);
    return reply;
  }
  if (member == "GetOffsetAtPoint") return ReplyInt(call, -1);
  return Unknown(call);
}

DBusMessage* AnswerEditableText(DBusMessage* call, const Node& node, AccessibleTree& tree) {
  const std::string member = dbus_message_get_member(call);
  std::wstring text = node.description.text;
  const int size = static_cast<int>(text.size());
  if (member == "SetTextContents") {
    const char* value = nullptr;
    if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &value, DBUS_TYPE_INVALID)) {
      return Error(call, DBUS_ERROR_INVALID_ARGS, "SetTextContents takes the text");
    }
    return ReplyBool(call, tree.SetText(node.id, FromUtf8(value)));
  }
  if (member == "InsertText") {
    dbus_int32_t position = 0;
    const char* value = nullptr;
    dbus_int32_t length = 0;
    if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &position, DBUS_TYPE_STRING, &value, DBUS_TYPE_INT32,
                               &length, DBUS_TYPE_INVALID)) {
      return Error(call, DBUS_ERROR_INVALID_ARGS, "InsertText takes a position, the text and its length");
    }
    if (position < 0 || position > size) position = size;
    text.insert(static_cast<size_t>(position), FromUtf8(value));
    return ReplyBool(call, tree.SetText(node.id, text));
  }
  if (member == "DeleteText" || member == "CutText") {
    dbus_int32_t start = 0;
    dbus_int32_t end = 0;
    IntArgument(call, 0, start);
    IntArgument(call, 1, end);
    if (start < 0) start = 0;
    if (end > size || end < 0) end = size;
    if (start >= end) return ReplyBool(call, false);
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    return ReplyBool(call, tree.SetText(node.id, text));
  }
  if (member == "CopyText" || member == "PasteText") return ReplyBool(call, false);
  return Unknown(call);
}

}  // namespace

std::string AtSpiPath(AccessibleId node) {
  if (node == kAccessibleApplication) return kAtSpiRootPath;
  return kAtSpiPathPrefix + std::to_string(node);
}

bool AtSpiNode(const char* path, AccessibleId& node) {
  if (!path) return false;
  if (std::strcmp(path, kAtSpiRootPath) == 0) {
    node = kAccessibleApplication;
    return true;
  }
  const size_t prefix = std::strlen(kAtSpiPathPrefix);
  if (std::strncmp(path, kAtSpiPathPrefix, prefix) != 0 || path[prefix] == '\0') return false;
  char* end = nullptr;
  node = std::strtoull(path + prefix, &end, 10);
  return end && *end == '\0' && node != kAccessibleApplication;
}

void AppendAtSpiReference(DBusMessageIter* iter, const AtSpiContext& context, AccessibleId node) {
  AppendReferenceTo(iter, context.uniqueName, AtSpiPath(node));
}

DBusMessage* AnswerAtSpiCall(DBusMessage* call, AccessibleTree& tree, AtSpiContext& context) {
  if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return nullptr;
  const char* path = dbus_message_get_path(call);
  if (path && std::strcmp(path, "/org/a11y/atspi/cache") == 0 &&
      dbus_message_is_method_call(call, "org.a11y.atspi.Cache", "GetItems")) {
    // Nothing is made ahead, so nothing is cached: clients ask node by node.
    return ReplyEmptyArray(call, "((so)(so)(so)iiassusau)");
  }
  Node node;
  if (!AtSpiNode(dbus_message_get_path(call), node.id)) return Gone(call);
  node.isApplication = node.id == kAccessibleApplication;
  if (!node.isApplication && !tree.Describe(node.id, node.description)) return Gone(call);
  const char* interfaceName = dbus_message_get_interface(call);
  const std::string interface = interfaceName ? interfaceName : "";
  if (interface == kProperties) return AnswerProperties(call, node, tree, context);
  if (interface == kAccessible) return AnswerAccessible(call, node, tree, context);
  if (interface == kApplication && node.isApplication) {
    const std::string member = dbus_message_get_member(call);
    if (member == "GetLocale") return ReplyString(call, "");
    return Unknown(call);
  }
  if (interface == kComponent && !node.isApplication) return AnswerComponent(call, node, tree, context);
  if (interface == kAction && Offers(node, kAction)) return AnswerAction(call, node, tree);
  if (interface == kSelection && Offers(node, kSelection)) return AnswerSelection(call, node, tree, context);
  if (interface == kText && Offers(node, kText)) return AnswerText(call, node, tree);
  if (interface == kEditableText && Offers(node, kEditableText)) return AnswerEditableText(call, node, tree);
  if (interface == kValue && Offers(node, kValue)) {
    return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "Value is read and set through its properties");
  }
  return Error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no interface " + interface);
}

uint32_t AtSpiRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Unknown: return 67;
    case AccessibleRole::Window: return 23;  // frame
    case AccessibleRole::Dialog: return 16;
    case AccessibleRole::Alert: return 2;
    case AccessibleRole::Panel: return 39;
    case AccessibleRole::Label: return 29;
    case AccessibleRole::Image: return 27;
    case AccessibleRole::PushButton: return 43;
    case AccessibleRole::CheckBox: return 7;
    case AccessibleRole::RadioButton: return 44;
    case AccessibleRole::PageTabList: return 38;
    case AccessibleRole::PageTab: return 37;
    case AccessibleRole::List: return 31;
    case AccessibleRole::ListItem: return 32;
    case AccessibleRole::ComboBox: return 11;
    case AccessibleRole::Slider: return 51;
    case AccessibleRole::SpinButton: return 52;
    case AccessibleRole::Entry: return 79;
    case AccessibleRole::Table: return 55;
    case AccessibleRole::TableCell: return 56;
    case AccessibleRole::Menu: return 41;  // a pop-up menu
    case AccessibleRole::MenuItem: return 35;
    case AccessibleRole::ToolTip: return 64;
  }
  return 67;
}

namespace {
struct StateWord {
  uint32_t bit;
  int atspi;
  const char* name;
};
constexpr StateWord kStates[] = {
    {accessible_state::kActive, 1, "active"},         {accessible_state::kChecked, 4, "checked"},
    {accessible_state::kEditable, 7, "editable"},     {accessible_state::kEnabled, 8, "enabled"},
    {accessible_state::kFocusable, 11, "focusable"},  {accessible_state::kFocused, 12, "focused"},
    {accessible_state::kModal, 16, "modal"},          {accessible_state::kSelectable, 22, "selectable"},
    {accessible_state::kSelected, 23, "selected"},    {accessible_state::kShowing, 25, "showing"},
    {accessible_state::kVisible, 30, "visible"},      {accessible_state::kCheckable, 41, "checkable"},
};
}  // namespace

void AtSpiStates(uint32_t states, uint32_t words[2]) {
  words[0] = words[1] = 0;
  for (const StateWord& state : kStates) {
    if (!(states & state.bit)) continue;
    words[state.atspi / 32] |= 1u << (state.atspi % 32);
  }
  // An enabled control is also sensitive (24): clients read either.
  if (states & accessible_state::kEnabled) words[0] |= 1u << 24;
  if (states & accessible_state::kEditable) words[0] |= 1u << 26;  // single line
}

const char* AtSpiStateName(uint32_t state) {
  for (const StateWord& known : kStates) {
    if (known.bit == state) return known.name;
  }
  return "";
}

}  // namespace platform
