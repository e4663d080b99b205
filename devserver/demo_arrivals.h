#pragma once

// The demo's arrivals: some time after each sign-in a colleague writes in a direct room and the
// intranet reports approval requests, so a fresh run shows a notification or the arrival card.
// Only the demo program installs it; tests never see these events.

#include <chrono>

namespace kesto::dev {

class DevServer;

void startDemoArrivals(DevServer& server, std::chrono::milliseconds delay = std::chrono::seconds(30));

}  // namespace kesto::dev
