/*
 * Init writes one line to the log and keeps no state.
 */
#include "glue/Control.h"

#include "glue/D.h"

void Control::Init() {
    D::logx("Control.Start Called");
}
