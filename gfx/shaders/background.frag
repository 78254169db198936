/* The main scene's backdrop: the name tile, tiled like brickwork, barrel-distorted, turned,
   scrolled and zoomed with the kick, brightest in the middle of the 640x360 band. */
uniform sampler2D textureSampler;
uniform float time;
uniform float kick;

vec3 compute(vec2 p) {
  p = (p - 0.5) * (1.0 - 0.1 * kick);
  float k = 1.9;
  float rd = length(p);
  float ru = rd * (1.0 + k * rd * rd);
  p = p / length(p) * ru + 0.5;
  float a = 3.14159 / 4.0;
  p = vec2(p.x * cos(a) - p.y * sin(a), p.y * cos(a) + p.x * sin(a));
  vec2 coords = p * vec2(0.15, -1.0) * 15.1 + vec2(2.3 * time, 2.3 * time);
  vec2 tc = 0.3 * coords;
  if (mod(tc.y, 2.0) / 2.0 > 0.5) tc.x = tc.x + 0.5;
  return texture2D(textureSampler, tc * 0.2 + 0.1).rgb;
}

void main() {
  vec2 band = vec2(640.0, 360.0);
  vec2 q = (gl_FragCoord.xy - vec2(0.0, 60.0)) / band;
  vec4 f = (vec4(compute(q + vec2(-0.25, -0.25) / band), 1.0) +
            vec4(compute(q + vec2(0.25, -0.25) / band), 1.0) +
            vec4(compute(q + vec2(-0.25, 0.25) / band), 1.0) +
            vec4(compute(q + vec2(0.25, 0.25) / band), 1.0)) / 4.0;
  /* Alpha too: 0.5 at the band's corners, above 1 in its middle. */
  f = f * 0.5 + f * (0.4 * 140.0 * q.x * q.y * (1.0 - q.x) * (1.0 - q.y));
  gl_FragColor = f * vec4(15.0 / 255.0 * 4.0, 25.0 / 255.0 * 4.0, 27.0 / 255.0 * 4.0, 1.0);
}
