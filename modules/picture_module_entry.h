#pragma once
// The one symbol a picture module exports: its table of functions, with a
// close that deletes the module's QvPicture (a complete type where this is used).
// FACTS may be nullptr.

#include "modules/picture_module_abi.h"

// QV_PICTURE_MODULE(SCALES, OPEN, DECODE, FACTS): defines qvtarvel_picture_module.
#define QV_PICTURE_MODULE(SCALES, OPEN, DECODE, FACTS)                                                                \
    extern "C" __attribute__((visibility("default"))) const QvPictureModuleFunctions* qvtarvel_picture_module(void) \
    {                                                                                                              \
        static const QvPictureModuleFunctions functions{kPictureModuleAbi, SCALES, OPEN, DECODE,                  \
                                                        [](QvPicture* picture) { delete picture; }, FACTS};               \
        return &functions;                                                                                         \
    }
