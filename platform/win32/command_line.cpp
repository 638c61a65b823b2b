// Splitting the command line: arguments are separated by spaces and tabs;
// double quotes enclose spaces and tabs and are dropped; inside quotes a
// doubled quote stands for one. Backslashes are themselves except before a
// quote: 2n of them then give n and leave the quote its meaning, 2n + 1 give
// n and a literal quote. The program's name, first, ends at the first space
// or tab outside quotes, and its backslashes are all its own.
#include "platform/win32/command_line.h"

namespace platform::win32 {
namespace {

// Counts what it is given, and stores it too where there is room for it.
class ArgumentSink {
public:
    ArgumentSink(char* text, char** arguments) : text_(text), arguments_(arguments) {}

    void Begin() {
        if (arguments_ != nullptr) arguments_[count_] = text_ + textBytes_;
        ++count_;
    }
    void Put(char c) {
        if (text_ != nullptr) text_[textBytes_] = c;
        ++textBytes_;
    }
    void PutBackslashes(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) Put('\\');
    }
    void End() { Put('\0'); }

    ArgumentSpace Finish() {
        if (arguments_ != nullptr) arguments_[count_] = nullptr;
        return {count_, textBytes_};
    }

private:
    char* text_;
    char** arguments_;
    std::uint32_t count_ = 0;
    std::uint32_t textBytes_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

const char* TakeProgramName(const char* p, ArgumentSink& sink) {
    sink.Begin();
    bool quoted = false;
    for (; *p != '\0' && (quoted || !IsBlank(*p)); ++p) {
        if (*p == '"') {
            quoted = !quoted;
        } else {
            sink.Put(*p);
        }
    }
    sink.End();
    return p;
}

const char* TakeArgument(const char* p, ArgumentSink& sink) {
    sink.Begin();
    bool quoted = false;
    while (*p != '\0' && (quoted || !IsBlank(*p))) {
        std::uint32_t backslashes = 0;
        while (*p == '\\') {
            ++backslashes;
            ++p;
        }
        if (*p != '"') {
            sink.PutBackslashes(backslashes);
            if (*p == '\0' || (!quoted && IsBlank(*p))) break;
            sink.Put(*p++);
            continue;
        }
        sink.PutBackslashes(backslashes / 2);
        if (backslashes % 2 == 1) {
            sink.Put('"');
        } else if (quoted && p[1] == '"') {
            sink.Put('"');
            ++p;
        } else {
            quoted = !quoted;
        }
        ++p;
    }
    sink.End();
    return p;
}

ArgumentSpace Split(const char* commandLine, ArgumentSink sink) {
    const char* p = TakeProgramName(commandLine, sink);
    for (p = SkipBlanks(p); *p != '\0'; p = SkipBlanks(p)) p = TakeArgument(p, sink);
    return sink.Finish();
}

}  // namespace

ArgumentSpace MeasureArguments(const char* commandLine) { return Split(commandLine, ArgumentSink{nullptr, nullptr}); }

void SplitArguments(const char* commandLine, char* text, char** arguments) {
    Split(commandLine, ArgumentSink{text, arguments});
}

}  // namespace platform::win32
