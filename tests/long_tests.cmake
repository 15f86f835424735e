# Read by ctest after the discovered tests: the runs of the real program that draw on the OpenGL device
# in software, several runs a test and one under an X server of its own, get a generous time limit (a
# loaded machine slows llvmpipe most).
set_tests_properties(
  GpuDemoEndToEnd.MethodsZeroAndOneMatchTheProcessorPresents
  GpuDemoEndToEnd.AScriptedResetRemakesTheDeviceAndDrawingGoesOn
  GpuDemoEndToEnd.UnderXTheWindowShowsTheSceneDrawnOnTheDevice
  GpuScriptEndToEnd.OnSdlUnderXTheCaptureAndTheReportSayTheSame
  PROPERTIES TIMEOUT 1200)
