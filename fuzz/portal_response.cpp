// Feeds arbitrary bytes, read as one D-Bus message, to the reader of the
// desktop portal's answers.  libdbus refuses what is not a valid message;
// whatever it accepts, the reader must take without a crash and hand back
// only what it can vouch for: a stream's size is both sides or none, and
// reading the same message twice gives the same answer.
#include <dbus/dbus.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/linux/PortalRequest.h"

namespace {

bool Same(const platform::PortalResults& a, const platform::PortalResults& b) {
  if (a.response != b.response || a.uris != b.uris || a.sessionHandle != b.sessionHandle ||
      a.restoreToken != b.restoreToken || a.streams.size() != b.streams.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.streams.size(); ++i) {
    const auto &x = a.streams[i], &y = b.streams[i];
    if (x.node != y.node || x.width != y.width || x.height != y.height || x.sourceType != y.sourceType) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* message = dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), &error);
  dbus_error_free(&error);
  if (!message) return 0;
  platform::PortalResults first, second;
  const bool read = platform::ReadPortalResponse(message, first);
  if (read != platform::ReadPortalResponse(message, second) || !Same(first, second)) std::abort();
  for (const platform::PortalStream& stream : first.streams) {
    if ((stream.width > 0) != (stream.height > 0) || stream.width < 0 || stream.height < 0) std::abort();
  }
  dbus_message_unref(message);
  return 0;
}
