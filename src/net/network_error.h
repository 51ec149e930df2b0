// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace qm::net {

// No reply to read: refused, reset, timed out, TLS refused, redirected off-origin, too large.
// A value, not a sentence: what happened, where, and the figures involved; the words for people
// are made where every failure is worded. what() is a technical line for a log, and like every
// field here names the host and path only, never the query, which may hold a token.
class NetworkError : public std::runtime_error
{
public:
    // What happened, as finely as a person's next step differs.
    enum class Cause {
        InvalidAddress,
        ConnectionRefused,
        ConnectionClosed, // before a whole reply had arrived, or the stack wanted to send again
        HostNotFound,
        Silent, // no data for the inactivity limit (number: its seconds)
        TlsRefused,
        OffOriginRedirect,
        TooManyRedirects,
        ProxyFailed,   // number: the network stack's error code
        NetworkDown,   // number: the network stack's error code
        ReplyTooLarge, // number: the limit in bytes
        Stopped,       // the person stopped the run; the request was abandoned
        Other,         // number: the network stack's error code
    };

    // The coarse kind, for callers that only tell a few cases apart.
    enum class Kind {
        BadAddress,
        Unreachable, // refused, or no route to the host
        HostNotFound,
        TimedOut,
        Dropped, // the connection closed before a whole reply had arrived
        Untrusted,
        Proxy,
        Redirect,
        TooLarge,
        Other,
    };

    struct Details
    {
        Cause cause = Cause::Other;
        QString host;  // empty when the address had none
        QString where; // scheme, host, port and path; empty for an invalid address
        qint64 number = 0;
        QString proxy;  // "host:port" of the proxy the request went through, if any
        QString detail; // the network stack's own words, only when they quote no query
    };

    explicit NetworkError(Details details);
    Cause cause() const { return details_.cause; }
    Kind kind() const;
    const Details& details() const { return details_; }

private:
    Details details_;
};

// "https://host/path" of an address, without query or credentials: safe for messages.
QString redactedAddress(const QByteArray& url);

} // namespace qm::net
