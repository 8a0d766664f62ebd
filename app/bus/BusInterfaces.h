#pragma once
// What the program offers on the session bus: the names, the methods with
// their argument types, the properties and the error names.  The bus
// thread checks every call against this table before anything runs, and
// the introspection data is made from it, so the two cannot disagree.
#include <dbus/dbus.h>

#include <string>
#include <vector>

namespace bus {

inline constexpr char kBusName[] = "org.kestrel.Kestrel";
inline constexpr char kObjectPath[] = "/org/kestrel/Kestrel";
inline constexpr char kKeyboard[] = "org.kestrel.Keyboard1";
inline constexpr char kProfiles[] = "org.kestrel.Profiles1";
inline constexpr char kKeys[] = "org.kestrel.Keys1";
inline constexpr char kLighting[] = "org.kestrel.Lighting1";
inline constexpr char kMacros[] = "org.kestrel.Macros1";
inline constexpr char kSession[] = "org.kestrel.Session1";
inline constexpr char kFocus[] = "org.kestrel.Focus1";
inline constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
inline constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";
inline constexpr char kPeer[] = "org.freedesktop.DBus.Peer";

// The errors a method gives, each with the text the window would show.
namespace error {
inline constexpr char kNoSuchProfile[] = "org.kestrel.Kestrel.Error.NoSuchProfile";
inline constexpr char kNoSuchKey[] = "org.kestrel.Kestrel.Error.NoSuchKey";
inline constexpr char kNoSuchFunction[] = "org.kestrel.Kestrel.Error.NoSuchFunction";
inline constexpr char kNoSuchMacro[] = "org.kestrel.Kestrel.Error.NoSuchMacro";
inline constexpr char kNoSuchRule[] = "org.kestrel.Kestrel.Error.NoSuchRule";
inline constexpr char kNoSuchMode[] = "org.kestrel.Kestrel.Error.NoSuchMode";
inline constexpr char kLimitReached[] = "org.kestrel.Kestrel.Error.LimitReached";
inline constexpr char kRefused[] = "org.kestrel.Kestrel.Error.Refused";
inline constexpr char kNotConnected[] = "org.kestrel.Kestrel.Error.NotConnected";
inline constexpr char kStoreRefused[] = "org.kestrel.Kestrel.Error.StoreRefused";
inline constexpr char kNotClaimed[] = "org.kestrel.Kestrel.Error.NotClaimed";
inline constexpr char kClaimed[] = "org.kestrel.Kestrel.Error.Claimed";
inline constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char kUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr char kUnknownInterface[] = "org.freedesktop.DBus.Error.UnknownInterface";
inline constexpr char kUnknownProperty[] = "org.freedesktop.DBus.Error.UnknownProperty";
inline constexpr char kPropertyReadOnly[] = "org.freedesktop.DBus.Error.PropertyReadOnly";
}  // namespace error

struct Method {
  const char* interface;
  const char* member;
  // The argument types and, comma-separated, their names.
  const char* in;
  const char* inNames;
  const char* out;
  const char* outNames;
  // Answered on the bus thread (the direct-mode frames, which must not
  // wait for the window), not on the UI thread.
  bool onBusThread = false;
};

struct Property {
  const char* interface;
  const char* name;
  const char* type;
};

struct Signal {
  const char* interface;
  const char* member;
  const char* args;
  const char* argNames;
};

const std::vector<Method>& Methods();
const std::vector<Property>& Properties();
const std::vector<Signal>& Signals();
// The method `interface`.`member`, or null.  An empty interface (a call
// may leave it out) finds the one method of that name, when only one
// interface has it.
const Method* FindMethod(const std::string& interface, const std::string& member);
// The interface of a checked call: the one it names, or the one its
// method belongs to when it names none.
const char* InterfaceOf(DBusMessage* call);
// The introspection data of the object (with `children` as child nodes
// for the paths above it, which carry no interfaces).
std::string IntrospectionXml();
std::string ParentIntrospectionXml(const std::string& child);

}  // namespace bus
