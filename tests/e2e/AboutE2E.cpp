#include "ProgramCase.h"
