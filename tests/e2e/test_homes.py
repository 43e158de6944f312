"""Which home the real program uses when a program folder is shared: a folder that anybody can
write (mode 1777) holding another user's config.ini, which asks for automatic saving into that
user's folder. The user who starts the program there gets the installed home instead: the
planted settings are neither obeyed nor replaced, and nothing is written beside the program.
Needs root: it creates the user who runs the program."""
import os
import shutil
import tempfile
import unittest

import qh_e2e
from qh_e2e import E2ETestCase
from installed_package import use_options

USER = "qh-homes-e2e"
OTHER_UID = 65534  # nobody
PICTURES = "截屏文件"
RECORDINGS = "录象文件"


class SharedProgramFolderTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            raise unittest.SkipTest("needs root to give files to two users")
        self.user = qh_e2e.UnprivilegedUser(USER)
        self.addCleanup(self.user.remove_folders)
        self.others = tempfile.mkdtemp(prefix="qinghe-e2e-other-")
        self.addCleanup(shutil.rmtree, self.others, True)
        os.chown(self.others, OTHER_UID, OTHER_UID)
        os.chmod(self.others, 0o777)  # the planted path would be writable by the user

    def test_another_users_config_in_a_shared_program_folder_is_not_obeyed(self):
        planted = f"[Save]\nMethod=auto\nPath={self.others}\nMode=bmp\n"

        def prepare(folder):
            os.chmod(folder, 0o1777)
            # The user's own marker: only the other user's config.ini stands in the way.
            os.chown(os.path.join(folder, qh_e2e.PORTABLE_MARKER), self.user.uid, -1)
            config = os.path.join(folder, "config.ini")
            with open(config, "w", encoding="utf-8") as f:
                f.write(planted)
            os.chown(config, OTHER_UID, OTHER_UID)
            os.chmod(config, 0o644)

        program = self.program(prepare)
        before = sorted(os.listdir(program.folder))
        process = self.user.start(program.path("qinghe"), cwd=program.folder)
        program.process = process  # ended with the test
        window = qh_e2e.window_of(process, qh_e2e.TITLE)
        qh_e2e.wait_managed(window)

        # The installed home: the working folders in the user's own folders.
        self.assertTrue(os.path.isdir(self.user.in_home("Pictures", PICTURES)))
        self.assertTrue(os.path.isdir(self.user.in_home("Videos", RECORDINGS)))
        # A capture with the planted settings in force would land in the other user's folder.
        qh_e2e.run("xdotool", "key", "F10")
        # Then the user's own automatic saving: the next capture goes to the user's folder, and
        # by then the first capture has long been handled.
        qh_e2e.wait_for(lambda: "Normal" in qh_e2e.run("xprop", "-id", str(window), "WM_STATE").stdout,
                        what="the main window back")
        use_options(process.pid, window, choose_automatic=True)
        qh_e2e.run("xdotool", "key", "F10")
        pictures = self.user.in_home("Pictures", PICTURES)
        qh_e2e.wait_for(lambda: [n for n in os.listdir(pictures) if n.endswith(".bmp")],
                        timeout=15, what="the user's own automatic save")

        self.assertEqual(os.listdir(self.others), [])
        with open(program.path("config.ini"), encoding="utf-8") as f:
            self.assertEqual(f.read(), planted)
        self.assertEqual(os.stat(program.path("config.ini")).st_uid, OTHER_UID)
        self.assertEqual(sorted(os.listdir(program.folder)), before)
        self.assertTrue(os.path.exists(self.user.in_home(".config", "qinghe", "config.ini")))


if __name__ == "__main__":
    qh_e2e.main()
