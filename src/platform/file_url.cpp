/*
 * Converts between local paths and "file:" URLs. FileUrlOf keeps only unreserved bytes and '/' and
 * writes every other byte as '%' and two upper-case hex digits. LocalPathOfFileUrl works the other
 * way: it checks the scheme and the host, then decodes the path until a query or fragment starts.
 * The helpers IsUnreserved, HexValue and EqualsNoCase serve both directions.
 */
#include "platform/file_url.h"

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `text` equals `lower` (which is in lower case) in any letter case.
bool EqualsNoCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only 'A' to 'Z' in `text` are folded, so `lower` must already hold lower-case letters or
        // it never matches them.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i])
            return false;
    }
    return true;
}

} // namespace

std::string FileUrlOf(std::string_view path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        if (IsUnreserved(c) || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // Because `c` is unsigned, bytes above 127 give indexes 8 to 15 rather than negative
            // ones. For example, a space (0x20) becomes "%20" and the byte 0xC3 becomes "%C3".
            url += digits[c >> 4];
            url += digits[c & 0xF];
        }
    }
    return url;
}

std::optional<std::string> LocalPathOfFileUrl(std::string_view url) {
    constexpr std::string_view scheme = "file:";
    if (url.size() < scheme.size() || !EqualsNoCase(url.substr(0, scheme.size()), scheme))
        return std::nullopt;
    std::string_view rest = url.substr(scheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualsNoCase(host, "localhost"))
            return std::nullopt;
        // Only the host is dropped; the '/' that starts the path stays.
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#')
            break;
        // The test `i + 2 < rest.size()` makes sure both digits exist. A trailing "%4" or a "%G1"
        // is copied literally, one byte at a time.
        if (c == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            path += c;
        }
    }
    // A NUL can only get here from "%00" or from a raw zero byte in `url`.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}
