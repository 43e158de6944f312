// A stand-in for the skin kit library: it records what the program hands to the two kit
// functions as properties of the application object, where the test reads them.
#include <QByteArray>
#include <QCoreApplication>
#include <QVariant>

#define QH_FAKE_KIT_EXPORT extern "C" __attribute__((visibility("default")))

QH_FAKE_KIT_EXPORT int SkinH_AttachRes(const unsigned char* bytes, int count, const char* password,
                                       int a, int b, int c) {
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty("fakeKit.attachCalls", app->property("fakeKit.attachCalls").toInt() + 1);
    app->setProperty("fakeKit.addressIsNull", bytes == nullptr);
    app->setProperty("fakeKit.count", count);
    app->setProperty("fakeKit.bytes", bytes
                                          ? QByteArray(reinterpret_cast<const char*>(bytes), count)
                                          : QByteArray());
    app->setProperty("fakeKit.password", password ? QByteArray(password) : QByteArray("(null)"));
    app->setProperty("fakeKit.numbers", QVariantList{a, b, c});
    return 0;
}

QH_FAKE_KIT_EXPORT int SkinH_SetAero(int on) {
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty("fakeKit.aeroCalls", app->property("fakeKit.aeroCalls").toInt() + 1);
    app->setProperty("fakeKit.aero", on);
    return 0;
}
