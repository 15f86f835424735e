# Read by ctest after the test programs' discovered tests: the tests that need longer than the default
# limit. A name not (yet) discovered is passed over.
#
# The window run under Xvfb starts the real program on the sdl backend and waits for what the X server
# shows; with the whole suite running beside it that takes minutes.
set_tests_properties(WindowCommandsRun.UnderXWindowTwoIsPlacedAndWindow0HasItsHole PROPERTIES TIMEOUT 900)
# The runs of the real program that draw on the OpenGL device in software, several runs a test and one
# under an X server of its own (a loaded machine slows llvmpipe most).
set_tests_properties(
  GpuDemoEndToEnd.MethodsZeroAndOneMatchTheProcessorPresents
  GpuDemoEndToEnd.AScriptedResetRemakesTheDeviceAndDrawingGoesOn
  GpuDemoEndToEnd.UnderXTheWindowShowsTheSceneDrawnOnTheDevice
  GpuScriptEndToEnd.OnSdlUnderXTheCaptureAndTheReportSayTheSame
  PROPERTIES TIMEOUT 1200)
