#pragma once

#include <string>
#include <vector>

namespace kesto::host {

// Test-only trace: when the environment variable KESTO_HOST_TEST_LOG names a file, each event
// is appended to it as one UTF-8 line. Without it nothing is written.
void testLog(const std::string& line);

// Arguments as a JSON-like list ["a","b"], for the trace.
std::string quotedList(const std::vector<std::string>& items);

}  // namespace kesto::host
