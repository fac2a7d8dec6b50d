#pragma once

namespace velmora::platform::linux_ {

// Lets assistive tools read the popup's rows: installs (once) the accessible
// interfaces of MenuRowWidget.
void installMenuAccessibility();

} // namespace velmora::platform::linux_
