// The About window: the product's name written top to bottom beside a short usage note.
// A left-button press on the note closes it.
#pragma once

#include <QDialog>

#include "platform/program_home.h"

class QLabel;

namespace shell {

inline constexpr int kAboutClientHeight_px = 295;

class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    AboutWindow();

    void OnAboutWindowCreated();
    void OnAboutPictureClick();

    QLabel* namePicture() const { return name_label_; }  // 标签1
    QLabel* usageNote() const { return note_box_; }      // 图片框1

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* name_label_;
    QLabel* note_box_;
};

// The two pictures, drawn from the program's own texts. The note ends with a small grey line
// that says which home the program keeps its settings and files in.
QPixmap aboutNamePicture();                        // 83 x 296
QPixmap aboutUsageNote(const QString& home_line);  // 209 x 277

// That line, and the folders themselves for the note's tool tip.
QString aboutHomeLine(platform::HomeKind kind);
QString aboutHomeFolders(const platform::ProgramHome& home);

// Loads the About window modally, with no owner (menu 关于 and toolbar 关于).
void OnMenuAbout();

}  // namespace shell
