// Put before the runtime of relquery for Node (a --pre-js of the link).
//
// The runtime makes /dev/random as it starts, and for that Node loads its
// crypto module, some 7 ms of every run; relquery never reads the device, so
// it is made to ask for randomness only when it is first read.
if (typeof getRandomDevice === 'function') {
  const makeRandomDevice = getRandomDevice;
  getRandomDevice = function () {
    let device = null;
    return function () {
      if (device === null) device = makeRandomDevice();
      return device();
    };
  };
}
