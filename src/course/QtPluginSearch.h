#pragma once

// Qt looks for its plug-ins (platforms/, styles/, imageformats/, ...) in the folder of the
// executable as well as in its own, and reads a qt.conf it finds there. Our executables
// live in a course folder, which comes from elsewhere: nothing in it may be loaded as code
// or configuration. Each executable carries its own qt.conf (":/qt/etc/qt.conf", which Qt
// prefers to one beside the executable) naming the system's Qt folders, and calls this
// before it makes its application object, to keep its folder out of the plug-in search.
void KeepQtOutOfProgramFolder();
