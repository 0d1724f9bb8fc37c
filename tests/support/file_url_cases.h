#pragma once

// One table of "file:" URLs for every place that takes them: the reader itself, drops on the
// playlist and the remote control's OpenUri. Each caller's test runs all of it, so no place can
// read a URL another way.
//
// A case's URL names a file in a folder of the test's choosing: "@" stands for that folder,
// percent-encoded as a URL's path (LocalUrlOf). `file` is the name of the file inside the folder
// that the URL names, or null when the URL must be refused. `lure` is, for a refused URL, a file
// inside the folder that a careless reader would take (null for none): tests that need files
// create it, so that taking it shows.

#include <string>
#include <string_view>
#include <vector>

struct FileUrlCase {
    const char* label;
    std::string url;
    const char* file;
    const char* lure = nullptr;
};

inline const std::vector<FileUrlCase>& FileUrlCases() {
    static const std::vector<FileUrlCase> cases = {
        {"empty host", "file://@/a.mod", "a.mod"},
        {"localhost", "file://localhost@/a.mod", "a.mod"},
        {"scheme and host in capitals", "FILE://LocalHost@/a.mod", "a.mod"},
        {"no authority", "file:@/a.mod", "a.mod"},
        {"space and percent", "file://@/my%20tune%25.mod", "my tune%.mod"},
        {"utf-8", "file://@/k%C3%A4se.xm", "k\xC3\xA4se.xm"},
        {"not utf-8", "file://@/%E4.xm", "\xE4.xm"},
        {"lower-case hex", "file://@/%e4%20b.xm", "\xE4 b.xm"},
        {"encoded hash and question mark", "file://@/%231%3F.s3m", "#1?.s3m"},
        {"query and fragment are no part of the path", "file://@/b.mod?x=1#y", "b.mod"},
        {"a lone percent stays", "file://@/100%.mod", "100%.mod"},
        {"other host", "file://server@/a.mod", nullptr, "a.mod"},
        {"host that only starts like localhost", "file://localhost.example.org@/a.mod", nullptr,
         "a.mod"},
        {"encoded NUL", "file://@/a%00.mod", nullptr, "a"},
        {"relative path", "file:a.mod", nullptr},
        {"authority without a path", "file://localhost", nullptr},
        {"nothing after the scheme", "file:", nullptr},
        {"web address", "https://example.org@/a.mod", nullptr, "a.mod"},
        {"another scheme", "smb://@/a.mod", nullptr, "a.mod"},
        {"bare path", "@/a.mod", nullptr, "a.mod"},
        {"empty", "", nullptr},
    };
    return cases;
}

// `url` with "@" replaced by `folder` (an absolute path), every byte of it that is not
// unreserved or '/' percent-encoded.
inline std::string LocalUrlOf(std::string_view url, std::string_view folder) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : folder) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    std::string out;
    for (const char c : url) {
        if (c == '@')
            out += encoded;
        else
            out += c;
    }
    return out;
}
