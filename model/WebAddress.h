#pragma once
// Whether an address from the shipped files leads somewhere a download or a
// browser could reach.  A button that opens an address nobody serves only
// fails, so buttons whose address does not pass stay hidden.  Any thread.
#include <string_view>

// True for an http or https address with a host that is not one of the
// names reserved for examples and tests (example, example.com/.net/.org,
// .example, .invalid, .test).  Loopback hosts pass: they are real on the
// machine that serves them.
bool IsReachableWebAddress(std::wstring_view address);
