#pragma once
// The offscreen textures and framebuffers the passes draw into.

// Creates cubeViewTexture, bootScreenTexture, mainSceneTexture, wallTexture, the depth
// renderbuffer, flatTarget and wallTarget into demoResources; writes "FBO COMPLETE.\n" to the
// debug channel and standard output when wallTarget is complete and reports either framebuffer
// with its status when it is not. Leaves framebuffer 0 bound.
void createRenderTargets();
