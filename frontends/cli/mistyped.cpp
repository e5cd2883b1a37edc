#include "frontends/cli/mistyped.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/messages.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

// An option of the app, found by one of its names: whether it takes a value.
struct Known {
    bool takesValue = false;
};

std::optional<Known> Find(const CLI::App& app, std::string_view typed) {
    const bool isLong = typed.starts_with("--");
    const std::string name(typed.substr(isLong ? 2 : 1));
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) continue;
        const auto& names = isLong ? option->get_lnames() : option->get_snames();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            return Known{option->get_expected_max() > 0};
        }
    }
    return std::nullopt;
}

// The long option `typed` was likely meant to be: a letter or two away, or for a short one
// ("-v") the one long option that starts with its letter; empty when none is.
std::string Nearest(const CLI::App& app, std::string_view typed) {
    std::vector<std::string> longNames;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) longNames.push_back(name);
    }
    std::string nearest;
    if (!typed.starts_with("--")) {
        const char letter = typed.size() > 1 ? typed[1] : '\0';
        for (const std::string& name : longNames) {
            if (name.front() != letter) continue;
            if (!nearest.empty()) return {};  // more than one
            nearest = "--" + name;
        }
        return nearest;
    }
    const std::string name(typed.substr(2));
    std::size_t fewest = 3;  // more edits than this is another word
    for (const std::string& candidate : longNames) {
        const std::size_t edits = EditsBetween(name, candidate);
        if (edits < fewest) {
            fewest = edits;
            nearest = "--" + candidate;
        }
    }
    return nearest;
}

}  // namespace

std::size_t EditsBetween(const std::string& typed, const std::string& word) {
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    std::vector<std::vector<std::size_t>> d(typed.size() + 1,
                                            std::vector<std::size_t>(word.size() + 1));
    for (std::size_t i = 0; i <= typed.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= word.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= typed.size(); ++i) {
        for (std::size_t j = 1; j <= word.size(); ++j) {
            const std::size_t change = lower(typed[i - 1]) == lower(word[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && lower(typed[i - 1]) == lower(word[j - 2]) &&
                lower(typed[i - 2]) == lower(word[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[typed.size()][word.size()];
}

bool RefuseUnknownCommand(int argc, char** argv, const char* name) {
    if (argc <= 1) return false;
    const std::string first = argv[1];
    if (first == "convert" || first == "watch" || first.starts_with('-')) return false;
    WriteLine(stderr, messages::UnknownCommand(ArgumentText(name), ArgumentText(first),
                                               EditsBetween(first, "convert") <= 2));
    WriteLine(stderr, messages::kRunWithHelp);
    return true;
}

bool RefuseUnknownOption(const CLI::App& app, int first, int last, char** argv,
                         const std::wstring& where) {
    const auto refuse = [&](const std::string& typed) {
        WriteLine(stderr, messages::UnknownOption(where, ArgumentText(typed),
                                                  ArgumentText(Nearest(app, typed))));
        WriteLine(stderr, messages::kRunWithHelp);
        return true;
    };
    for (int i = first; i < last; ++i) {
        const std::string_view argument = argv[i];
        // "-" names standard input, as an operand, and a negative number is a value.
        if (argument.size() < 2 || argument[0] != '-' ||
            std::isdigit(static_cast<unsigned char>(argument[1])) != 0) {
            continue;
        }
        std::string_view option = argument;
        bool valueAttached = false;
        if (argument.starts_with("--")) {
            if (const auto equals = argument.find('='); equals != std::string_view::npos) {
                option = argument.substr(0, equals);
                valueAttached = true;
            }
        } else if (argument.size() > 2) {
            // "-nq": flags together; "-oout.ts": a short option with its value.
            for (std::size_t at = 1; at < argument.size(); ++at) {
                const std::string letter = std::string("-") + argument[at];
                const auto known = Find(app, letter);
                if (!known) return refuse(letter);
                if (!known->takesValue) continue;
                if (at + 1 == argument.size()) ++i;  // its value is the next argument
                break;
            }
            continue;
        }
        const auto known = Find(app, option);
        if (!known) return refuse(std::string(option));
        // CLI11 takes the next argument for its value, whatever it is.
        if (known->takesValue && !valueAttached) ++i;
    }
    return false;
}

}  // namespace vexlo
