// The benchmark's floor as a program of its own: decodes every row of one JPEG
// file and writes nothing, so that the converter, a process, is compared with a
// process that pays the same start-up (exec, dynamic loading) as djpeg does.
//
// usage: jpeg_floor FILE

#include "bench/decode_floor.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: jpeg_floor FILE\n", stderr);
        return 2;
    }
    if (!bench::DecodeEveryRow(argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
