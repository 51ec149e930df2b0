// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/guard.h"

#include <exception>
#include <optional>

namespace qm {

// Turns a failed step into one recorded refusal and one box. guarded copies a Stopped failure
// aside and rethrows it past that path; other Failures, network errors and standard exceptions
// become a cause, kept in the outcome before showGuard puts it on the status line and opens the
// box.
void showGuard(RunContext& wb, const Failure& failure)
{
    wb.sink.status(failure.reason());
    wb.tell(failure.boxTitle(), failure.boxText());
}

bool guarded(RunContext& wb, const GuardBox& box, const std::function<void()>& step)
{
    QString cause;
    std::optional<Failure> stop;
    try {
        step();
        return true;
    } catch (const Failure& failure) {
        if (failure.kind() == Failure::Kind::Stopped) {
            stop = failure;
        } else {
            cause = failure.reason();
        }
    } catch (const net::NetworkError& error) {
        cause = Failure::network(error).reason();
    } catch (const std::exception& error) {
        cause = QString::fromUtf8(error.what());
    }
    if (stop) {
        throw *stop;
    }
    wb.outcome.refused = cause;
    showGuard(wb, Failure::guard(box.title, box.text, cause));
    return false;
}

} // namespace qm
