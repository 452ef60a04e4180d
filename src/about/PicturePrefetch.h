#pragma once

#include "base/FilePath.h"
#include "jpeg/JpegDecoder.h"

#include <QImage>

// The About box's picture read and decoded on a worker thread, started as soon as the
// program folder is known, so that the decoding runs while the windows are being built.
// The About box takes the result in its creation handler, where it would otherwise read the
// file itself: its failures come up there, in their usual place among the start-up's.
class PicturePrefetch {
public:
    // Starts reading and decoding the About box's picture file in the program folder with
    // the About box's decoding settings, unless that read is already under way. Any other
    // read still pending is waited for and dropped.
    static void StartForAboutBox();
    // Starts reading and decoding path with the settings on a worker thread.
    static void Start(const FilePath& path, const TJPEGSettings& settings);

    // Waits until the read ahead, if one is pending, has finished; it stays pending.
    static void WaitUntilRead();

    // The picture of path, as TJPEGImage::ReadPicture gives it: the prefetched one (waiting
    // for it if need be) when it was read from path with these settings and the file has not
    // changed since; otherwise the file is read now. A prefetched failure is thrown as it
    // was met. Either way the prefetched read is used up.
    static QImage Read(const FilePath& path, const TJPEGSettings& settings);
};
