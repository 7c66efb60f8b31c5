# The tests that cannot apply on Windows, as NAME=why: what they check is POSIX's alone, or
# what Wine cannot give. CMakeLists.txt leaves them out of the run and shows each as skipped; a
# new test of that kind goes here (make test-windows says which).
set(NOT_HERE
  "FindFile.DirectoryOfThatNameDoesNotCount=a file and a folder whose names differ only in case cannot both be there"
  "PictureToolkit.RefusesWhatIsNotAFileWithoutBlocking=Windows has no FIFOs"
  "PictureToolkit.WhatIsNoReadableFileIsPassedOverWithAWordAndTheLookupGoesOn=Windows has no FIFOs, and its symbolic links need rights a player lacks"
  "ImageMagick.OurReaderSeesTheirPixels=runs Debian's ImageMagick, a Linux program"
  "ImageMagick.TheyReadOurColoursInEveryLayout=runs Debian's ImageMagick, a Linux program"
  "Settings.UnreadableFiles=Windows has no FIFOs and no /dev/null"
  "SettingsOnTheCommandLine.AFileThatCannotBeReadIsNamedAndTheDefaultsStand=Windows has no FIFOs and no /dev/zero"
  "Settings.WhereTheFileIsLookedFor=the XDG folders are Linux's, Windows' is %APPDATA% (SettingsOnTheCommandLine)"
  "System.PicturesDirIsTheUsersXdgPicturesFolder=the XDG pictures folder is Linux's, Windows' comes from its shell"
  "WindowHost.ScreenshotsGoToThePicturesFolderAndTheTitleSaysWhere=the XDG pictures folder is Linux's, Windows' comes from its shell"
  "WindowHost.FullScreenFillsTheDisplayAndTheWindowComesBackAsItWas=Wine under Xvfb, with no window manager, keeps the window's size in full screen"
  "OutputFiles=tests/host/files/output_file_test.cpp: FIFOs, /dev/full, symbolic links and forked readers, all POSIX's"
  "StartCommandInTerminal=tests/host/program/start_command_terminal_test.cpp: a pseudo-terminal"
  "install=make install's tree is Linux's, Windows gets the zip"
  "xvfb_window=the Linux window's checks, tests/windows/wine_window.sh has Windows'"
  "xvfb_resume=the Linux window killed under Xvfb"
  "Resume.AFifoInItsPlaceIsNeverWaitedOn=Windows has no FIFOs")
