// The projection command's formulas written out for tests: F[31] .. F[34] from the integer array A and
// the floating array F, each operation in the order the formulas give it.
#pragma once
#include <cmath>
#include <cstdint>

struct ProjectionInputs {
    int64_t A[8] = {};
    double F[28] = {};
};

inline void ProjectionReference(const ProjectionInputs& in, double out[4])
{
    const int64_t* A = in.A;
    const double* F = in.F;
    // With A[7] nonzero only F[13], F[14] and F[16] to F[19] count: F[13] = 50, F[18] = 20 and
    // F[16] = 50 give out[0] = 50 - 10 = 40.
    if (A[7] != 0) {
        out[0] = F[13] - ((F[18] * F[16]) / 100);
        out[1] = F[14] - ((F[19] * F[17]) / 100);
        out[2] = F[16];
        out[3] = F[17];
        return;
    }
    const double zx = F[20] / 100;
    const double zy = F[21] / 100;
    // Each 100 in the sum doubles the scale: a sum of 0 gives 100, 100 gives 200 and -100 gives
    // 50.
    const double S1 = 100 * std::pow(2.0, ((F[5] - F[8]) + F[27]) / 100);
    double S = 100 * std::pow(2.0, ((F[5] - F[15]) + F[27]) / 100);
    // Integer halves drop the remainder before the conversion, so A[5] = 641 gives 320, not 320.5.
    const int64_t halfX = A[5] / 2, halfY = A[6] / 2;
    double X = (double(halfX) + (F[11] * zx)) + ((((F[6] - F[9]) - (zx * F[3])) * S1) / 100);
    double Y = (double(halfY) + (F[12] * zy)) + ((((F[7] - F[10]) - (zy * F[4])) * S1) / 100);
    if (A[1] != A[2]) {
        X = X + ((F[9] * S1) / 100);
        Y = Y + ((F[10] * S1) / 100);
        if (A[4] == 0) {
            X = X + ((((F[13] * zx) - F[18]) * S) / 100);
            Y = Y + ((((F[14] * zy) - F[19]) * S) / 100);
        } else {
            // S is replaced here, so the four results at the end also scale by F[24] instead of
            // F[15].
            S = 100 * std::pow(2.0, ((F[5] - F[24]) + F[27]) / 100);
            X = X + (((((F[13] + F[22]) * zx) - F[18]) - F[25]) * S) / 100;
            Y = Y + (((((F[14] + F[23]) * zy) - F[19]) - F[26]) * S) / 100;
        }
    }
    out[0] = X + ((((100 - F[16]) * F[18]) * S) / 10000);
    out[1] = Y + ((((100 - F[17]) * F[19]) * S) / 10000);
    out[2] = (F[16] * S) / 100;
    out[3] = (F[17] * S) / 100;
}
