// How the scalers run a job's rows: for now every band runs on the calling thread, in one piece.
#include "graphics/scale_rows.h"

void PostScaleJob(int32_t kind, const ScaleJobWords& job, int32_t firstRow, int32_t rows)
{
    ScaleJobWords band = job;
    band.firstRow = firstRow;
    band.endRow = firstRow + rows;
    if (kind == SCALE_JOB_NEAREST) ScaleNearestBand(band);
    if (kind == SCALE_JOB_BILINEAR) ScaleBilinearBandSimd(band);
}
