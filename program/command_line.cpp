/*
 * Turns the argument list into one StartRequest or an error text, and maps requests to and from
 * the words sent between two starts. parseCommandLine reads every argument in turn, gathering the
 * help and version flags and at most one request, and stops at the first argument it cannot read.
 * The single table kWords serves both requestWord and requestFromWord, so a request left out of it
 * has no word, and a word not in it has no request. The other functions only return fixed texts
 * for printing.
 */
#include "program/command_line.h"

namespace program {

namespace {

// One row of kWords: a request that travels and the word it travels as.
struct Word {
    StartRequest request;
    const char* word;
};

// The request words on the channel between two starts; "show" is what a bare start sends.
constexpr Word kWords[] = {
    {StartRequest::Show, "show"},
    {StartRequest::CaptureScreen, "capture-screen"},
    {StartRequest::CaptureWindow, "capture-window"},
    {StartRequest::CaptureRegion, "capture-region"},
    {StartRequest::StopRecording, "stop-recording"},
};

// Exact, case-sensitive matches only: "Screen" gives nullopt, which the caller reports as an
// unknown kind.
std::optional<StartRequest> captureKind(const QString& kind) {
    if (kind == QLatin1String("screen")) return StartRequest::CaptureScreen;
    if (kind == QLatin1String("window")) return StartRequest::CaptureWindow;
    if (kind == QLatin1String("region")) return StartRequest::CaptureRegion;
    return std::nullopt;
}

// The first failure ends parsing, so the arguments after it are never read.
CommandLine failed(const QString& error) {
    return CommandLine{StartRequest::Show, error};
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    bool help = false;
    bool version = false;
    std::optional<StartRequest> request;
    // Besides the loop's own step, "--capture KIND" advances i a second time to take its kind.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        std::optional<StartRequest> asked;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else if (argument == QLatin1String("--stop-recording")) {
            asked = StartRequest::StopRecording;
        } else if (argument == QLatin1String("--capture") ||
                   argument.startsWith(QLatin1String("--capture="))) {
            QString kind;
            if (argument == QLatin1String("--capture")) {
                // "--capture" as the last argument has no kind: with {"--capture"}, i is 0 and 0 +
                // 1 >= 1, so parsing fails.
                if (i + 1 >= arguments.size())
                    return failed(
                        QStringLiteral("--capture 需要 screen、window 或 region"
                                       " (--capture needs screen, window or region)"));
                // The next argument is taken as the kind whatever it is, so "--capture --help"
                // fails as an unknown kind "--help".
                kind = arguments[++i];
            } else {
                // sizeof counts the closing NUL: sizeof "--capture=" is 11, minus 1 gives 10, the
                // prefix's length, so "--capture=window" yields "window" and "--capture=" yields
                // an empty kind that fails.
                kind = argument.mid(static_cast<qsizetype>(sizeof "--capture=") - 1);
            }
            asked = captureKind(kind);
            if (!asked)
                return failed(QStringLiteral("未知的截图方式 (unknown kind of capture): ") + kind);
        } else {
            // Anything else, an empty argument included, is refused.
            return failed(QStringLiteral("未知的参数 (unknown argument): ") + argument);
        }
        if (asked) {
            // A second request fails even when it repeats the first, as in "--capture screen
            // --capture screen"; the help and version flags may repeat and sit beside a request.
            if (request)
                return failed(QStringLiteral("一次只能给一个请求 (one request at a time)"));
            request = asked;
        }
    }
    // --help and --version print their text whatever else is asked.
    if (help) return CommandLine{StartRequest::Help, {}};
    // Reached only without --help, so --help wins over --version when both are given.
    if (version) return CommandLine{StartRequest::Version, {}};
    // No option asked for anything, so the start just shows the program.
    return CommandLine{request.value_or(StartRequest::Show), {}};
}

// Help and Version are answered by this start itself and never sent on.
bool goesToRunningProgram(StartRequest request) {
    return request != StartRequest::Help && request != StartRequest::Version;
}

// Help and Version have no row in kWords and give an empty array.
QByteArray requestWord(StartRequest request) {
    for (const Word& w : kWords)
        if (w.request == request) return QByteArray(w.word);
    return {};
}

// Compares the received bytes with each NUL-terminated word; anything else, an empty word
// included, gives nullopt.
std::optional<StartRequest> requestFromWord(const QByteArray& word) {
    for (const Word& w : kWords)
        if (word == w.word) return w.request;
    return std::nullopt;
}

QString helpText() {
    return QStringLiteral(
        "用法 (usage): qinghe [选项 option]\n"
        "\n"
        "青禾影匠：截屏、录屏与图片处理。\n"
        "QingHe: screen capture, screen recording and picture editing.\n"
        "\n"
        "不带选项：启动青禾影匠；它已在运行时，把它的窗口提到最前。\n"
        "Without an option: starts QingHe, or brings its window to the front when it runs.\n"
        "\n"
        "  --capture screen   全屏截图，同 F10 (capture the whole screen)\n"
        "  --capture window   窗口截图，同 F11 (capture the active window)\n"
        "  --capture region   选取截图，同 F12 (choose a region on the frozen screen)\n"
        "  --stop-recording   停止录象，同 F5 (stop the recording)\n"
        "  -h, --help         显示本说明 (show this help)\n"
        "  --version          显示版本 (show the version)\n"
        "\n"
        "这些选项交给本用户在本显示上正在运行的青禾影匠，可绑定到桌面的快捷键上。\n"
        "没有在运行的青禾影匠时，--capture 先启动它再截图，--stop-recording 什么也不做。\n"
        "The options go to the QingHe that runs for this user on this display, so a desktop\n"
        "shortcut can run them. When none runs, --capture starts it first and then captures;\n"
        "--stop-recording does nothing.\n");
}

QString versionText() {
    // QH_VERSION has to be a string literal, joined to the others at compile time.
    return QStringLiteral("青禾影匠 (qinghe) " QH_VERSION "\n");
}

QString usageErrorText(const QString& error) {
    return QStringLiteral("qinghe: ") + error +
           QStringLiteral("\n用 qinghe --help 查看用法 (see qinghe --help).\n");
}

QString noAnswerText() {
    return QStringLiteral(
        "qinghe: 正在运行的青禾影匠没有回应 (the running QingHe did not answer).\n");
}

QString nothingToStopText() {
    return QStringLiteral(
        "qinghe: 青禾影匠没有在运行，没有要停止的录象 (QingHe is not running; nothing to "
        "stop).\n");
}

}  // namespace program
