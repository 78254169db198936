/* Ray-marched cube, vertex stage: everything that depends only on time and the kick is
   computed here once per vertex instead of once per pixel. */
uniform float time;
uniform float kick;
uniform float move;

/* Moves sample points of the march into the object's frame. */
varying mat4 matrix;
/* Centre of the object in ray space, for the bounding-sphere test of the fragment stage. */
varying vec3 objectCentre;

mat4 rotateX(float a) {
  return mat4(1.0, 0.0, 0.0, 0.0,
              0.0, cos(a), -sin(a), 0.0,
              0.0, sin(a), cos(a), 0.0,
              0.0, 0.0, 0.0, 1.0);
}

mat4 rotateY(float a) {
  return mat4(cos(a), 0.0, sin(a), 0.0,
              0.0, 1.0, 0.0, 0.0,
              -sin(a), 0.0, cos(a), 0.0,
              0.0, 0.0, 0.0, 1.0);
}

mat4 translate(vec3 d) {
  return mat4(1.0, 0.0, 0.0, 0.0,
              0.0, 1.0, 0.0, 0.0,
              0.0, 0.0, 1.0, 0.0,
              d.x, d.y, d.z, 1.0);
}

void main() {
  vec3 offset = vec3(0.7 * kick - 8.5 * move, 0.0, -1.4 - 0.7 - 0.4 - 0.5);
  matrix = rotateY(13.0 * time) * rotateX(13.0 * time) * translate(offset);
  /* The rotations keep the origin, so the point the matrix takes to the origin is -offset. */
  objectCentre = -offset;
  gl_Position = ftransform();
}
