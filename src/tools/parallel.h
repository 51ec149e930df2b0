// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace qm::tools {

// Runs work(i) for every i in [0, count) on the machine's cores, handing out items in increasing
// order. The calling thread only waits, and after each finished item calls progress(finished)
// there, so the desktop is touched from its own thread alone. progress returning false stops
// handing out new items; those already started still finish. The first exception thrown by a work
// item stops handing out items too, and is rethrown here once every thread is done.
void runInParallel(int count, const std::function<void(int index)>& work,
                   const std::function<bool(int finished)>& progress);

} // namespace qm::tools
