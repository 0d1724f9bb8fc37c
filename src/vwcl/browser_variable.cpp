/*
 * Parses a BROWSER-style list. The list is cut at ':' into commands and each command is split into
 * space-separated words. The first command whose program passes isProgram is expanded with the
 * address.
 */
#include "vwcl/browser_variable.h"

namespace {

// Splits on spaces only and collapses runs of them, with no quoting; e.g. "  a  b " gives {"a",
// "b"}.
std::vector<std::string> Words(std::string_view command) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < command.size()) {
        const std::size_t start = command.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = command.find(' ', start);
        words.emplace_back(command.substr(start, end - start));
        at = end == std::string_view::npos ? command.size() : end;
    }
    return words;
}

// `word` with "%s" replaced by `address` and "%%" by '%'; `*placed` tells whether it held "%s".
std::string Expand(const std::string& word, const std::string& address, bool* placed) {
    std::string expanded;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // A '%' followed by anything other than 's' or '%', or standing at the word's end, is
        // copied as it is.
        if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == 's' || word[i + 1] == '%')) {
            if (word[i + 1] == 's') {
                expanded += address;
                *placed = true;
            } else {
                expanded += '%';
            }
            ++i;
        } else {
            expanded += word[i];
        }
    }
    return expanded;
}

} // namespace

std::vector<std::string>
BrowserVariableCommand(std::string_view browserList, const std::string& address,
                       const std::function<bool(const std::string&)>& isProgram) {
    std::size_t at = 0;
    // Using <= lets the command after the final ':' be tried. An empty list yields one empty
    // command, which is skipped.
    while (at <= browserList.size()) {
        std::size_t end = browserList.find(':', at);
        if (end == std::string_view::npos)
            end = browserList.size();
        const std::vector<std::string> words = Words(browserList.substr(at, end - at));
        at = end + 1;
        if (words.empty() || !isProgram(words.front()))
            continue;
        std::vector<std::string> command{words.front()};
        bool placed = false;
        for (std::size_t i = 1; i < words.size(); ++i)
            command.push_back(Expand(words[i], address, &placed));
        // The address is appended only when no argument held %s; e.g. "lynx" gives {"lynx",
        // address}.
        if (!placed)
            command.push_back(address);
        return command;
    }
    return {};
}
