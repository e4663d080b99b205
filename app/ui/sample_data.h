#pragma once

namespace kesto {

// The company systems whose data a screen may show as samples until an administrator connects them.
enum class ConnectedSystem { intranet, mail };

}  // namespace kesto
