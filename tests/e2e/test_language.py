"""The real program speaks Chinese also where Qt draws the texts, and its windows carry its
icon: the open dialog of 播放录象 (which has no title of its own) and its labels, and the main
window's _NET_WM_ICON."""
import qh_e2e
from qh_e2e import E2ETestCase


def net_wm_icon_sizes(window_id):
    """The sizes of the icon images the window hands the window manager."""
    out = qh_e2e.run("xprop", "-id", str(window_id), "-notype", "32c", "_NET_WM_ICON",
                     check=False).stdout
    if "=" not in out:
        return []
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    sizes = []
    while len(values) >= 2:
        width, height = values[0], values[1]
        sizes.append((width, height))
        values = values[2 + width * height:]
    return sizes


class LanguageTest(E2ETestCase):
    def test_qts_open_dialog_is_chinese_and_the_window_shows_the_programs_icon(self):
        program = self.program()
        window = program.start()
        self.assertIn((32, 32), net_wm_icon_sizes(window))
        self.assertIn((16, 16), net_wm_icon_sizes(window))

        # 捕获操作 → 播放录象: Qt titles the untitled open dialog itself, in Chinese.
        qh_e2e.use_menu_bar(program.process.pid, window, ("Down", "Down", "Return"))
        dialog = qh_e2e.wait_for(
            lambda: [w for w in qh_e2e.visible_windows(program.process.pid)
                     if qh_e2e.window_title(w) == "打开"], what="the open dialog titled 打开")[0]
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
        qh_e2e.run("xdotool", "key", "Escape")
        qh_e2e.wait_for(lambda: dialog not in qh_e2e.visible_windows(program.process.pid),
                        what="the open dialog to close")


if __name__ == "__main__":
    qh_e2e.main()
