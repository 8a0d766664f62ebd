#include "app/service/StoreRefusal.h"

#include <filesystem>
#include <system_error>

#include "platform/TextConvert.h"
#include "store/SettingsStore.h"

namespace {

// Below this much room the database cannot grow its file or its journal
// by a page: SQLite then says "database or disk is full", or "disk I/O
// error" where it could not grow the journal's index, and either way the
// disk is simply full.
constexpr std::uintmax_t kRoomForAWrite = 256 * 1024;

}  // namespace

bool StoreDiskFull(const SettingsStore& store) {
  std::error_code error;
  const std::filesystem::space_info space =
      std::filesystem::space(std::filesystem::path(store.Path()).parent_path(), error);
  return !error && space.available < kRoomForAWrite;
}

ServiceResult StoreWritable(const SettingsStore& store, const ServiceTexts& texts) {
  if (!store.IsOpen()) {
    if (StoreDiskFull(store)) return ServiceResult::Fail(ServiceOutcome::StoreFailed, texts.Say(ServiceText::DiskFull));
    const StoreCondition condition = store.Condition();
    return ServiceResult::Fail(ServiceOutcome::StoreFailed,
                               texts.Say(ServiceText::StoreUnusable, {platform::FromUtf8(condition.reason)}));
  }
  if (!store.IsWritable()) {
    const StoreCondition condition = store.Condition();
    const std::string reason = condition.reason.empty() ? std::string("read-only") : condition.reason;
    return ServiceResult::Fail(ServiceOutcome::StoreFailed,
                               texts.Say(ServiceText::StoreReadOnly, {platform::FromUtf8(reason)}));
  }
  return {};
}

ServiceResult StoreRefusal(const SettingsStore& store, const ServiceTexts& texts) {
  if (ServiceResult closed = StoreWritable(store, texts); !closed.Ok()) return closed;
  if (StoreDiskFull(store)) return ServiceResult::Fail(ServiceOutcome::StoreFailed, texts.Say(ServiceText::DiskFull));
  return ServiceResult::Fail(ServiceOutcome::StoreFailed, texts.Say(ServiceText::StoreRefused));
}
