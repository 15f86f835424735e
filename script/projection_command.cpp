// The projection command (slot 47): the numbers of a camera and an object, in an integer array A (id 0)
// and a floating array F (id 1), to the object's screen position F[31], F[32] and scale F[33], F[34], with
// a zoom of a factor 2 per 100 units. Double arithmetic, left to right as the formulas are written.
#include <cmath>

#include "script/arg_access.h"
#include "script/args.h"
#include "script/math_commands.h"
#include "script/variables.h"

namespace {

constexpr int FIRST_RESULT = 31, READ_FLOATS = 28;

// What the command reads: A[0] .. A[7] and F[0] .. F[27], of which the formulas use A[1], A[2], A[4] ..
// A[7] and F[3] .. F[27] (an element the array does not have reads 0).
struct ProjectionInput {
    int64_t a[8];
    double f[READ_FLOATS];
};

double Zoom(double level) { return 100 * std::pow(2.0, level / 100); }

// F[31] .. F[34] from the inputs.
void Project(const ProjectionInput& in, double out[4])
{
    const int64_t* A = in.a;
    const double* F = in.f;
    if (A[7] != 0) {
        out[0] = F[13] - F[18] * F[16] / 100;
        out[1] = F[14] - F[19] * F[17] / 100;
        out[2] = F[16];
        out[3] = F[17];
        return;
    }
    const double zx = F[20] / 100, zy = F[21] / 100;
    const double s1 = Zoom(F[5] - F[8] + F[27]);
    double s = Zoom(F[5] - F[15] + F[27]);
    double x = double(A[5] / 2) + F[11] * zx + (F[6] - F[9] - zx * F[3]) * s1 / 100;
    double y = double(A[6] / 2) + F[12] * zy + (F[7] - F[10] - zy * F[4]) * s1 / 100;
    if (A[1] != A[2]) {
        x += F[9] * s1 / 100;
        y += F[10] * s1 / 100;
        if (A[4] == 0) {
            x += (F[13] * zx - F[18]) * s / 100;
            y += (F[14] * zy - F[19]) * s / 100;
        } else {
            s = Zoom(F[5] - F[24] + F[27]);
            x += ((F[13] + F[22]) * zx - F[18] - F[25]) * s / 100;
            y += ((F[14] + F[23]) * zy - F[19] - F[26]) * s / 100;
        }
    }
    out[0] = x + (100 - F[16]) * F[18] * s / 10000;
    out[1] = y + (100 - F[17]) * F[19] * s / 10000;
    out[2] = F[16] * s / 100;
    out[3] = F[17] * s / 100;
}

}  // namespace

int CmdProjection()
{
    if (FetchCommandArgs(SLOT_PROJECTION) != 0) return -1;
    if (!ArgGiven(0) || !ArgGiven(1)) return 0;
    const int32_t ints = ArgVarId(0), floats = ArgVarId(1);
    ProjectionInput in;
    for (int k = 0; k < 8; k++) in.a[k] = GetVarElementInt(ints, k);
    for (int k = 0; k < READ_FLOATS; k++) in.f[k] = GetVarElementFloat(floats, k);
    double out[4];
    Project(in, out);
    for (int k = 0; k < 4; k++) SetVarElementFloat(floats, FIRST_RESULT + k, out[k]);
    return 0;
}
