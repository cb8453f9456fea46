#pragma once
// The screen models of tests/screens (README.md there: the format) for the C++ tests,
// read with nothing of the programs' code.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quenlix::support {

// One screen: each row's 80 characters and 80 colour digits ('0' for a blank cell), and
// where it leaves the cursor (0 where the file does not say).
struct ModelScreen {
    std::vector<std::string> text;
    std::vector<std::string> colours;
    int cursorRow = 0;
    int cursorColumn = 0;
};

// What fills in a screen: {words} beside the program's, the colours the run chose by
// name, and whether the first report is still to be answered.
struct ScreenWords {
    std::map<std::string, std::string> words;
    std::map<std::string, int> colours;
    bool first = false;
};

// The lines of a screen file as fields, quotes taken off the texts; a missing file ends the test run.
inline std::vector<std::vector<std::string>> screenFileFields(const std::string& name) {
    const std::string path = std::string(QUENLIX_SCREENS_DIR) + "/" + name;
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "cannot read the screen model %s\n", path.c_str());
        std::abort();
    }
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        while (std::getline(in, field, '\t'))
            fields.push_back(field.size() >= 2 && field.front() == '"' ? field.substr(1, field.size() - 2) : field);
        lines.push_back(fields);
    }
    return lines;
}

// The program's words, by name.
inline std::map<std::string, std::string> programWords(const std::string& program) {
    const auto lines = screenFileFields("profiles.tsv");
    std::size_t column = 1;
    while (column < lines[0].size() && lines[0][column] != program) ++column;
    std::map<std::string, std::string> words;
    for (std::size_t i = 1; i < lines.size(); ++i)
        words[lines[i][0]] = column < lines[i].size() ? lines[i][column] : "";
    return words;
}

inline std::string upperHex(std::size_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%zX", value);
    return digits;
}

// The screen of tests/screens/NAME.screen for program.
inline ModelScreen modelScreen(const std::string& name, const std::string& program, const ScreenWords& fill = {}) {
    std::map<std::string, std::string> words = programWords(program);
    std::size_t length = 0;
    if (const auto text = fill.words.find("text"); text != fill.words.end()) {
        length = text->second.size();
        words["length"] = std::to_string(length);
        words["length-hex"] = upperHex(length);
        words["text-head"] = text->second.substr(0, 80);
        words["text-tail"] = length > 80 ? text->second.substr(80) : "";
    }
    for (const auto& [word, value] : fill.words) words[word] = value;

    const auto lines = screenFileFields(name + ".screen");
    std::map<std::string, int> lowest;
    int shift = 0;
    ModelScreen screen{std::vector<std::string>(25, std::string(80, ' ')),
                       std::vector<std::string>(25, std::string(80, '0'))};
    for (const auto& f : lines) {
        if (f[0] == "colour") lowest[f[1]] = std::stoi(f[2]);
        if (f[0] == "shift" && std::stoul(f[1]) <= length && length <= std::stoul(f[2])) shift += std::stoi(f[3]);
        if (f[0] == "cursor") {
            screen.cursorRow = std::stoi(f[1]);
            screen.cursorColumn = std::stoi(f[2]);
        }
    }
    for (const auto& f : lines) {
        if (f[0].empty() || f[0][0] < '0' || f[0][0] > '9') continue;
        if (f.size() > 4 && f[4] == "first" && !fill.first) continue;
        if (f.size() > 6 && f[4] == "length" && !(std::stoul(f[5]) <= length && length <= std::stoul(f[6]))) continue;
        const auto row = static_cast<std::size_t>(std::stoi(f[0]) + (f[0].back() == '+' ? shift : 0));
        std::string text = f[3];
        for (const auto& [word, value] : words) {
            const std::string placeholder = "{" + word + "}";
            for (std::size_t at; (at = text.find(placeholder)) != std::string::npos;)
                text.replace(at, placeholder.size(), value);
        }
        char colour = f[2].size() == 1 ? f[2][0] : '0';
        if (lowest.count(f[2]) != 0) {
            const auto chosen = fill.colours.find(f[2]);
            colour = "0123456789ABCDEF"[chosen != fill.colours.end() ? chosen->second : lowest[f[2]]];
        }
        const std::size_t column = std::stoul(f[1]) - 1;
        screen.text[row - 1].replace(column, text.size(), text);
        screen.colours[row - 1].replace(column, text.size(), std::string(text.size(), colour));
    }
    return screen;
}

}  // namespace quenlix::support
