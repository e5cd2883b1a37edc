// The Windows program's dialog comes from its resource script (frontends/win32/vexlo.rc),
// which the resource compiler reads and the C++ compiler never sees: its controls, their
// texts and places are held in step here with the dialog's template, whose texts are the
// message table's. (Under wine the Windows tests also compare the window the real script
// makes with the template.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/dialog/dialog_template.h"

namespace vexlo {
namespace {

struct Token {
    bool quoted = false;
    std::string text;
};

// The resource script's tokens: quoted texts (a doubled quote is one quote), words and
// numbers, and each punctuation character on its own.
std::vector<Token> Tokens(const std::string& script) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < script.size();) {
        const auto c = static_cast<unsigned char>(script[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '/') {
            i = script.find('\n', i);
            if (i == std::string::npos) i = script.size();
        } else if (c == '"') {
            Token token{true, {}};
            for (++i; i < script.size(); ++i) {
                if (script[i] == '"' && (i + 1 >= script.size() || script[i + 1] != '"')) break;
                if (script[i] == '"') ++i;
                token.text += script[i];
            }
            ++i;
            tokens.push_back(token);
        } else if (std::isalnum(c) || c == '_') {
            Token token;
            while (i < script.size() &&
                   (std::isalnum(static_cast<unsigned char>(script[i])) || script[i] == '_')) {
                token.text += script[i++];
            }
            tokens.push_back(token);
        } else {
            tokens.push_back({false, std::string(1, script[i++])});
        }
    }
    return tokens;
}

// One control statement of the dialog: its keyword and its comma-separated fields.
struct Statement {
    std::string keyword;
    std::vector<std::vector<Token>> fields;
};

// The control statements between BEGIN and END of the dialog IDD_VEXLO_DIALOG.
std::vector<Statement> DialogStatements(const std::vector<Token>& tokens) {
    static const std::vector<std::string> kKeywords = {"PUSHBUTTON", "DEFPUSHBUTTON", "LTEXT",
                                                       "EDITTEXT",   "COMBOBOX",      "CONTROL"};
    std::size_t i = 0;
    while (i < tokens.size() && tokens[i].text != "IDD_VEXLO_DIALOG") ++i;
    while (i < tokens.size() && (tokens[i].quoted || tokens[i].text != "BEGIN")) ++i;
    std::vector<Statement> statements;
    for (++i; i < tokens.size() && (tokens[i].quoted || tokens[i].text != "END"); ++i) {
        const Token& token = tokens[i];
        if (!token.quoted &&
            std::find(kKeywords.begin(), kKeywords.end(), token.text) != kKeywords.end()) {
            statements.push_back({token.text, {{}}});
        } else if (statements.empty()) {
            continue;
        } else if (!token.quoted && token.text == ",") {
            statements.back().fields.emplace_back();
        } else {
            statements.back().fields.back().push_back(token);
        }
    }
    return statements;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

const char* KeywordOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return "PUSHBUTTON";
        case ControlKind::DefaultButton:
            return "DEFPUSHBUTTON";
        case ControlKind::Label:
            return "LTEXT";
        case ControlKind::Edit:
            return "EDITTEXT";
        case ControlKind::ComboBox:
        case ControlKind::DropList:
            return "COMBOBOX";
        case ControlKind::LogPane:
        case ControlKind::Progress:
            return "CONTROL";
    }
    return "";
}

TEST(ResourceScript, HoldsTheTemplatesControlsTextsAndPlaces) {
    std::ifstream in(VEXLO_RESOURCE_SCRIPT);
    ASSERT_TRUE(in) << VEXLO_RESOURCE_SCRIPT;
    const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<Statement> statements = DialogStatements(Tokens(script));
    const std::map<std::string, int> ids = {
        {"IDOK", IDOK},
        {"IDCANCEL", IDCANCEL},
        {"IDC_EDIT_SOURCE", IDC_EDIT_SOURCE},
        {"IDC_EDIT_DEST", IDC_EDIT_DEST},
        {"IDC_BROWSE_SOURCE", IDC_BROWSE_SOURCE},
        {"IDC_BROWSE_DEST", IDC_BROWSE_DEST},
        {"IDC_BROWSE_FOLDER", IDC_BROWSE_FOLDER},
        {"IDC_STATIC_SOURCE", IDC_STATIC_SOURCE},
        {"IDC_STATIC_DEST", IDC_STATIC_DEST},
        {"IDC_LOG", IDC_LOG},
        {"IDC_PROGRESS", IDC_PROGRESS},
        {"IDC_STATUS", IDC_STATUS},
        {"IDC_BITRATE", IDC_BITRATE},
        {"IDC_QUEUE_FILES", IDC_QUEUE_FILES},
        {"IDC_QUEUE_REMOVE", IDC_QUEUE_REMOVE},
        {"IDC_OPEN_FOLDER", IDC_OPEN_FOLDER},
        {"IDC_STATIC", IDC_STATIC},
    };
    ASSERT_EQ(statements.size(), kDialogControls.size());
    for (std::size_t n = 0; n < statements.size(); ++n) {
        const Statement& s = statements[n];
        const ControlTemplate& c = kDialogControls[n];
        SCOPED_TRACE(testing::Message() << "control " << n << " (" << s.keyword << ")");
        EXPECT_EQ(s.keyword, KeywordOf(c.kind));
        // A text first, except for an edit box and the list; CONTROL names its class and
        // style between the id and the place.
        const bool texted = s.keyword != "EDITTEXT" && s.keyword != "COMBOBOX";
        const std::size_t id = texted ? 1 : 0;
        const std::size_t place = s.keyword == "CONTROL" ? 4 : id + 1;
        ASSERT_GE(s.fields.size(), place + 4);
        if (texted) {
            ASSERT_EQ(s.fields[0].size(), 1u);
            ASSERT_TRUE(s.fields[0][0].quoted);
            EXPECT_EQ(Wide(s.fields[0][0].text), c.text);
        } else {
            EXPECT_EQ(std::wstring(c.text), L"");
        }
        ASSERT_EQ(s.fields[id].size(), 1u);
        ASSERT_EQ(ids.count(s.fields[id][0].text), 1u) << s.fields[id][0].text;
        EXPECT_EQ(ids.at(s.fields[id][0].text), c.id);
        const int expected[] = {c.x, c.y, c.width, c.height};
        for (std::size_t k = 0; k < 4; ++k) {
            ASSERT_EQ(s.fields[place + k].size(), 1u);
            EXPECT_EQ(s.fields[place + k][0].text, std::to_string(expected[k])) << "field " << k;
        }
    }
}

}  // namespace
}  // namespace vexlo
