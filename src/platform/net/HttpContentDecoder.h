#pragma once

#include <QByteArray>
#include <QString>

namespace platform::net {

// Undoes the content codings an answer names in its Content-Encoding: gzip and deflate (with
// or without its zlib wrapping), as zlib reads them; any other coding is refused by its name.
// What a body decodes to is held to the limit of the body itself, so that a small answer
// cannot unpack into more than the client would have taken.
class HttpContentDecoder {
public:
    HttpContentDecoder() = delete;

    // What the client asks for in its Accept-Encoding: what it decodes.
    static const QByteArray AcceptedCodings; // "gzip, deflate"

    // Decodes `body` as the header's codings say (in the order applied, the last undone
    // first). False, with the reason in `error` and `body` untouched, when a coding is not
    // one of ours, the data is not what it claims, or it unpacks to more than `maxBytes`.
    static bool decode(
        const QByteArray& contentEncoding, QByteArray* body, qint64 maxBytes, QString* error);
};

} // namespace platform::net
