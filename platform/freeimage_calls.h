// The image library's functions the program and its image decoder call,
// looked up by name when the library is loaded (it is never linked: with
// its codecs it costs a start much). Include only where FreeImage.h may be
// included: it declares Windows-style names of its own.
#pragma once
#include <FreeImage.h>

namespace pl3 {

#define PL3_FREEIMAGE_CALLS(X)                                                                                  \
  X(AcquireMemory) X(Allocate) X(CloseMemory) X(ConvertTo24Bits) X(ConvertTo32Bits) X(ConvertToStandardType) X(FIFSupportsNoPixels) X(FlipVertical)    \
  X(FIFSupportsReading) X(FIFSupportsWriting) X(GetBPP) X(GetColorType) X(GetDotsPerMeterX) X(GetFIFCount)     \
  X(GetFIFDescription) X(GetFIFExtensionList) X(GetFIFFromFilename) X(GetFileTypeFromHandle) X(GetHeight) X(GetImageType)      \
  X(GetPalette) X(GetScanLine) X(GetWidth) X(IsTransparent) X(LoadFromHandle) X(OpenMemory) X(Save)            \
  X(SaveToMemory) X(SetOutputMessage) X(Threshold) X(Unload)
#define PL3_FREEIMAGE_SLOT(name) decltype(&::FreeImage_##name) name = nullptr;
struct FreeImageCalls {
  PL3_FREEIMAGE_CALLS(PL3_FREEIMAGE_SLOT)
};
#undef PL3_FREEIMAGE_SLOT

// The calls, filled by BindFreeImageCalls; all null until then.
extern FreeImageCalls gFreeImageCalls;
inline const FreeImageCalls& fi = gFreeImageCalls;

// Looks up every call in the loaded library with `find` (the address of a
// symbol, or null). False, with the table emptied and the first missing
// name in *missing, when one is not there.
bool BindFreeImageCalls(void* library, void* (*find)(void* library, const char* symbol), const char** missing);

}  // namespace pl3
