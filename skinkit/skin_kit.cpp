// The skin kit: a shared library that the program writes beside itself and loads at start-up.
// It dresses all of the program's windows from a skin block (skin_format.h): the skin's palette
// becomes the application palette and its style sheet the application style sheet. Widgets that
// set their own palette keep it, since the style sheets name only chrome and control classes.
#include <QApplication>
#include <QThread>
#include <exception>
#include <optional>

#include "skinkit/skin_format.h"

#define QH_SKIN_KIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct KitState {
    std::optional<skinkit::SkinDocument> skin;
    QPalette undressed_palette;
    bool aero = false;
};

KitState& kit() {
    static KitState state;
    return state;
}

// The kit only works for a widget application, on its GUI thread.
QApplication* widgetApplication() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
    return app;
}

void dress(QApplication& app) {
    const skinkit::SkinDocument& skin = *kit().skin;
    QApplication::setPalette(skinkit::paletteFromText(skin.palette_text, kit().undressed_palette));
    QString sheet = skin.style_sheet;
    if (kit().aero) sheet += QLatin1Char('\n') + skin.aero_style_sheet;
    app.setStyleSheet(sheet);
}

}  // namespace

// Attaches the skin in bytes[0, count). The text and the three numbers are accepted for the
// caller's sake and not used. Returns 0 when the skin was attached, -1 otherwise (no skin, not a
// skin block, no widget application); a failed call leaves the windows as they were.
QH_SKIN_KIT_EXPORT int SkinH_AttachRes(const unsigned char* bytes, int count,
                                       const char* /*password*/, int, int, int) {
    try {
        QApplication* app = widgetApplication();
        if (app == nullptr || bytes == nullptr || count <= 0) return -1;
        std::optional<skinkit::SkinDocument> skin =
            skinkit::parseSkinBlock(bytes, static_cast<std::size_t>(count));
        if (!skin) return -1;
        if (!kit().skin) kit().undressed_palette = QApplication::palette();
        kit().skin = std::move(skin);
        dress(*app);
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

// Switches the aero look on (non-zero) or off; it shows with the attached skin, now or later.
QH_SKIN_KIT_EXPORT int SkinH_SetAero(int on) {
    try {
        kit().aero = on != 0;
        QApplication* app = widgetApplication();
        if (app != nullptr && kit().skin) dress(*app);
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}
