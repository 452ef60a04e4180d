#pragma once

#include "base/Exception.h"

// A picture could not be decoded; the message is the decoder's, in the program's own form.
class EJPEGException : public Exception {
public:
    using Exception::Exception;
};
