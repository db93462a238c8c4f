// TEMPORARY skeleton, replaced by the module's real reader.
#include "modules/module_text.h"
#include "modules/picture_module_abi.h"

namespace {
QvPicture* Open(const char*, int*, int*, QvText reason)
{
    modules::Tell(reason, "not built yet");
    return nullptr;
}
int Decode(QvPicture*, int, int, unsigned char*, QvText) { return kQvFailed; }
void Close(QvPicture*) {}
const QvPictureModuleFunctions kFunctions{kPictureModuleAbi, 0, Open, Decode, Close};
} // namespace

extern "C" __attribute__((visibility("default"))) const QvPictureModuleFunctions* qvtarvel_picture_module(void)
{
    return &kFunctions;
}
