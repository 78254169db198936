/* Ray-marched cube, fragment stage: a rounded box with a lattice of spheres carved out, lit by
   one point light with soft shadows, a specular highlight and a neon glow on strong kicks. */
uniform float kick2;
uniform vec3 neon;

varying mat4 matrix;
varying vec3 objectCentre;

/* Not the 250x190 of the target: the picture is framed by these. */
const float width = 280.0;
const float height = 188.0;
const float aspect = width / height;
const float delta = 0.03;
const vec3 lightPosition = vec3(0.0, 2.5, -4.0);
const vec3 cameraPosition = vec3(0.0, 0.0, -0.8);
const vec4 surfaceColour = vec4(202.0 / 255.0, 254.0 / 255.0, 226.0 / 255.0, 1.0);

/* Farthest a hit can lie from the object's centre: the box's corner (1.4 on each axis, 2.4249
   from the centre), the rounding 0.3, the hit distance 0.004 and a margin far above float
   rounding. A ray that stays outside this sphere cannot hit, so skipping it changes no pixel. */
const float reach = 2.425 + 0.3 + 0.004 + 0.01;

float udRoundBox(vec3 p, vec3 b, float r) {
  return length(max(abs(p) - b, 0.0)) - r;
}

float sdSphere(vec3 p, float s) {
  return length(p) - s;
}

float opS(float d1, float d2) {
  return max(-d1, d2);
}

float opRep(vec3 p, vec3 c) {
  vec3 q = mod(p, c) - 0.5 * c;
  return sdSphere(q, 0.45);
}

float function(vec3 position) {
  vec3 pos = (matrix * vec4(position, 1.0)).xyz;
  return opS(opRep(pos, vec3(0.95, 0.95, 0.95)), udRoundBox(pos, vec3(1.4, 1.4, 1.4), 0.3));
}

vec3 ray(vec3 start, vec3 direction, float t) {
  return start + t * direction;
}

vec3 gradient(vec3 position) {
  vec3 dx = vec3(delta, 0.0, 0.0);
  vec3 dy = vec3(0.0, delta, 0.0);
  vec3 dz = vec3(0.0, 0.0, delta);
  return vec3(function(position + dx) - function(position - dx),
              function(position + dy) - function(position - dy),
              function(position + dz) - function(position - dz));
}

float computeShadow(vec3 pos) {
  float t = 0.0;
  float res = 1.0;
  float k = 35.0;
  vec3 toLight = normalize(lightPosition - pos);
  for (int i = 0; i < 12; i++) {
    vec3 samplePoint = ray(pos, toLight, t);
    float d = function(samplePoint);
    /* On the first pass t is 0 and the positive distance gives +inf, which leaves res alone. */
    res = min(res, k * d / t);
    t = t + d;
  }
  return res;
}

void main() {
  vec3 near = vec3((gl_FragCoord.x - 0.5 * width) / width * 2.0,
                   (gl_FragCoord.y - 0.5 * height) / height * 2.0 * (1.0 / aspect), 0.0);
  vec3 v = normalize(near - cameraPosition);
  float t = length(near - cameraPosition);
  vec4 colour = vec4(0.0, 0.0, 0.0, 0.0);

  vec3 toCentre = objectCentre - cameraPosition;
  float along = dot(toCentre, v);
  float passBy = dot(toCentre, toCentre) - along * along;
  if (passBy < reach * reach) {
    /* Past this ray parameter every position lies outside the sphere again. */
    float leave = along + sqrt(reach * reach - passBy);
    int hitStep = -1;
    vec3 hit = vec3(0.0);
    for (int i = 0; i < 64; i++) {
      vec3 position = ray(cameraPosition, v, t);
      float d = function(position);
      if (position.z > 1.4 + 0.7 + 1.9) break;
      if (d < 0.004) {
        hitStep = i;
        hit = position;
        break;
      }
      if (t > leave) break;
      t = t + 0.95 * d;
    }
    /* Shaded once after the march, not inside it, so the loop stays short for every pixel. */
    if (hitStep >= 0) {
      vec3 normal = normalize(gradient(hit));
      vec3 L = normalize(lightPosition - hit);
      float diffuse = max(dot(normal, L), 0.0);
      float shad = computeShadow(hit + 0.04 * normal);
      colour = surfaceColour * diffuse * (0.2 + 0.7 * shad);
      colour.a = 1.0;
      vec3 E = normalize(cameraPosition - hit);
      vec3 R = reflect(-L, normal);
      float specular = pow(max(dot(R, E), 0.0), 17.0) * shad;
      colour += vec4(1.0, 1.0, 1.0, 0.0) * 0.4 * specular;
      /* Grazing rays need more steps: the silhouette glows. */
      colour += vec4(neon * (float(hitStep) / 64.0), 0.0) * kick2;
    }
  }
  gl_FragColor = colour;
}
