/*
 * Builds the About dialog: a column with the program's name drawn in large characters, beside a
 * note with usage lines and a line on where settings and files are kept. The note's tooltip lists
 * those folders. The pictures are drawn into pixmaps by free functions and set on two labels, and
 * a left click on the note closes the dialog. OnMenuAbout shows the dialog modally, and it lives
 * only during that call.
 */
#include "shell/about_window.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "platform/dialogs.h"

namespace shell {

namespace {

const QColor kPaleYellow(255, 255, 200);
const QColor kInk(40, 40, 40);

const char* const kUsageTitle = "使用说明";
const char* const kUsageLines[] = {
    "· 录象文件是可执行文件(*.exe)，",
    "  打开即可播放。",
    "· 图片可以保存为 BMP、JPEG、PNG、",
    "  TIFF 等十种格式。",
    "· 开始录象：点“开始录象”，在随后",
    "  的对话框中输入文件名。",
    "· 停止录象：在任务栏中激活本程序，",
    "  或者按 F5。",
    "· F10 全屏截图",
    "· F11 当前窗口截图",
    "· F12 自由选取范围截图",
};

// Dark ink on pale yellow, in a font of the given pixel size.
void prepareInk(QPainter& p, int pixel_size, bool bold) {
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    p.setFont(font);
    // Each call resets the pen to the dark ink, so another colour must be set after it, as
    // aboutUsageNote does for its last line.
    p.setPen(kInk);
}

}  // namespace

QPixmap aboutNamePicture() {
    QPixmap picture(83, 296);
    picture.fill(kPaleYellow);
    QPainter p(&picture);
    prepareInk(p, 44, true);
    const QString name = QStringLiteral("青禾影匠");
    const int step = 62;
    // Centres the characters vertically: with four characters, (296 - 4 × 62) / 2 = 24, so they
    // fill rows 24 to 272.
    const int top = (296 - step * name.size()) / 2;
    for (int i = 0; i < name.size(); ++i)
        p.drawText(QRect(0, top + i * step, 83, step), Qt::AlignCenter, name.mid(i, 1));
    return picture;
}

QString aboutHomeLine(platform::HomeKind kind) {
    return kind == platform::HomeKind::Portable ? QStringLiteral("便携：设置和文件在程序旁")
                                                : QStringLiteral("已安装：设置和文件在用户目录");
}

QString aboutHomeFolders(const platform::ProgramHome& home) {
    // Shown as the note's tooltip, one folder per line.
    return QStringLiteral("设置：%1/config.ini\n截屏文件：%2\n录象文件：%3")
        .arg(home.settings_folder, home.pictures_parent, home.recordings_parent);
}

QPixmap aboutUsageNote(const QString& home_line) {
    QPixmap picture(209, 277);
    picture.fill(kPaleYellow);
    QPainter p(&picture);
    prepareInk(p, 14, true);
    p.drawText(QRect(0, 10, 209, 18), Qt::AlignCenter, QString::fromUtf8(kUsageTitle));
    prepareInk(p, 12, false);
    // Lines start at y 36 and advance 18 pixels, with the baseline 12 below; the eleventh line's
    // baseline is 36 + 10 × 18 + 12 = 228, clear of the home line at 252.
    int y = 36;
    for (const char* line : kUsageLines) {
        p.drawText(QPoint(8, y + 12), QString::fromUtf8(line));
        y += 18;
    }
    // Below the usage, out of the way: which home is in use.
    prepareInk(p, 11, false);
    p.setPen(QColor(120, 120, 120));
    p.drawText(QRect(0, 252, 209, 16), Qt::AlignCenter, home_line);
    return picture;
}

AboutWindow::AboutWindow() {
    setWindowTitle(QStringLiteral("关于"));
    setObjectName(QStringLiteral("AboutWindow"));
    // A fixed dialog frame with a close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    resize(305, 320);

    name_label_ = new QLabel(this);
    name_label_->setObjectName(QStringLiteral("标签1"));
    // 79 pixels wide (the form has 80): the usage note begins at 79 and covers that column.
    name_label_->setGeometry(0, 0, 79, 295);
    name_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    name_label_->setPixmap(aboutNamePicture());

    note_box_ = new QLabel(this);
    note_box_->setObjectName(QStringLiteral("图片框1"));
    // 226 wide from x 79 reaches the window's 305 width; the filled background continues the pale
    // yellow beyond the 209 x 277 picture.
    note_box_->setGeometry(79, 0, 226, 295);
    note_box_->setAutoFillBackground(true);
    QPalette pal = note_box_->palette();
    pal.setColor(QPalette::Window, kPaleYellow);
    note_box_->setPalette(pal);
    note_box_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const platform::ProgramHome home = platform::programHome();
    note_box_->setPixmap(aboutUsageNote(aboutHomeLine(home.kind)));
    note_box_->setToolTip(aboutHomeFolders(home));
    // The filter sends clicks on the note to eventFilter, since the label does nothing with them.
    note_box_->installEventFilter(this);

    OnAboutWindowCreated();
    // The size is fixed first, so the centring uses the final frame on the screen's available
    // area.
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void AboutWindow::OnAboutWindowCreated() {
    // The whole dialog is the client area here; the height fix keeps the rule of the form.
    const double outer_height = height();
    const double client_height = contentsRect().height();
    // Changes the outer height by the gap between the contents height and kAboutClientHeight_px,
    // then fixes both sizes so the dialog cannot be resized; trunc drops any fraction.
    setFixedSize(width(), static_cast<int>(
                              std::trunc(outer_height + kAboutClientHeight_px - client_height)));
}

void AboutWindow::OnAboutPictureClick() {
    close();
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == note_box_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnAboutPictureClick();
        // Returning true consumes the press; other buttons and events go on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void OnMenuAbout() {
    // On the stack: the dialog is destroyed when execModal returns.
    AboutWindow window;
    platform::dialogs().execModal(window);
}

}  // namespace shell
