// libFuzzer target for the image processor's pixel routines: whatever bytes they are handed as
// a snapshot, they change it in place or leave it, and the turns build a picture or refuse,
// never reading or writing out of bounds. The first byte picks the amount.
#include <cstddef>
#include <cstdint>

#include "imageproc/colour_routines.h"
#include "imageproc/rotations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int amount = static_cast<int>(data[0]) - 128;  // beyond -100..100 on purpose
    const platform::ByteView snapshot(data + 1, size - 1);
    namespace pixels = imageproc::pixels;

    platform::Bytes work(snapshot.begin(), snapshot.end());
    pixels::adjustChannel(work, amount, imageproc::Channel::Green);
    pixels::adjustBrightness(work, amount);
    pixels::adjustContrast(work, amount);
    pixels::adjustSaturation(work, amount);
    (void)pixels::contrastPivotLevel(work);
    for (const auto& turned :
         {pixels::rotateLeft90(work), pixels::rotateRight90(work), pixels::rotate180(work)}) {
        if (turned) (void)pixels::rotate180(*turned);
    }
    return 0;
}
