// Compiled by the layering tests with the include folders of one layer's target: it
// includes the header it is given and nothing else.
#include PROBE_HEADER
