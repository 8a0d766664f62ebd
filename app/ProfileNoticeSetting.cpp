#include "app/ProfileNoticeSetting.h"

#include "app/Registry.h"

namespace {

// Stored as the exception, so that a missing value (a first start, a
// settings file from before) means on.
constexpr wchar_t kQuietValue[] = L"quiet_profile_changes";

}  // namespace

bool ProfileNoticesWanted() { return ReadRegistryInt(kQuietValue) == 0; }

void StoreProfileNoticesWanted(bool wanted) { WriteRegistryString(kQuietValue, wanted ? L"0" : L"1"); }
