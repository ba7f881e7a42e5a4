/*
 * Generates RSA private keys from the system's random bytes. RsaGenerateKey draws two distinct
 * primes, DeriveKey computes the remaining numbers from them, and StoreKey encodes the result into
 * the caller's record. Candidates pass through cheap filters before the costly Miller-Rabin test.
 * The working numbers of the key sit in one KeyNumbers, which wipes itself on every way out.
 * Running out of randomness ends the generation with false.
 */
#include <array>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "crypto/bignum.h"
#include "crypto/wipe.h"
#include "pack/keys/rsa_private.h"
#include "sys/randomness.h"

namespace vzn {
namespace {

using Number = std::array<BigDigit, MAX_BIG_DIGITS>;
using WideNumber = std::array<BigDigit, 2 * MAX_BIG_DIGITS>;

constexpr uint32_t kMinKeyBits = 128;
constexpr uint32_t kPrimeDigits = RSA_PRIME_LENGTH / sizeof(BigDigit);
constexpr uint32_t kModulusDigits = 2 * kPrimeDigits;
// Each round passes a composite with probability at most 1/4.
constexpr int kMillerRabinRounds = 40;
// Trial division first: cheaper than one exponentiation and removes most candidates.
constexpr uint32_t kSmallPrimeLimit = 2000;

// NoRandomness is kept apart from Composite because a composite is answered with a new candidate,
// while a failing random source must end the search.
enum class Primality { Composite, ProbablyPrime, NoRandomness };

// A sieve over odd numbers, built on the first call and kept. Striking starts at i * i since
// smaller multiples have a smaller factor, and steps by 2 * i to pass over even ones: for 3 it
// strikes 9, 15, 21.
const std::vector<uint32_t>& SmallOddPrimes() {
  static const std::vector<uint32_t> primes = [] {
    std::vector<bool> composite(kSmallPrimeLimit, false);
    std::vector<uint32_t> found;
    for (uint32_t i = 3; i < kSmallPrimeLimit; i += 2) {
      if (composite[i]) continue;
      found.push_back(i);
      for (uint32_t j = i * i; j < kSmallPrimeLimit; j += 2 * i) composite[j] = true;
    }
    return found;
  }();
  return primes;
}

Number SmallNumber(BigDigit value) {
  Number number{};
  number[0] = value;
  return number;
}

bool IsSmallNumber(const Number& a, BigDigit value, uint32_t digits) {
  return BigCmp(a.data(), SmallNumber(value).data(), digits) == 0;
}

// Long division from the top digit down, keeping just the remainder, which stays below divisor.
uint32_t RemainderBySmall(const Number& a, uint32_t divisor) {
  uint64_t remainder = 0;
  for (uint32_t i = MAX_BIG_DIGITS; i-- > 0;) remainder = (remainder << BIG_DIGIT_BITS | a[i]) % divisor;
  return uint32_t(remainder);
}

// a^-1 mod m for a coprime to m (extended Euclid).
uint32_t SmallInverse(uint32_t a, uint32_t m) {
  // Each step keeps r equal to t * a modulo m. For a = 3 and m = 7 the quotients are 2 and 3, t
  // ends at -2, and adding m gives 5; 3 * 5 = 15 is 1 modulo 7.
  int64_t t = 0, nextT = 1;
  int64_t r = m, nextR = a;
  while (nextR != 0) {
    const int64_t quotient = r / nextR;
    t -= quotient * nextT;
    std::swap(t, nextT);
    r -= quotient * nextR;
    std::swap(r, nextR);
  }
  return uint32_t(t < 0 ? t + m : t);
}

// A uniform number below 2^bits.
bool RandomNumber(Number& a, uint32_t bits) {
  uint8_t bytes[RSA_MAX_MODULUS_LENGTH];
  const uint32_t byteCount = (bits + 7) / 8;
  if (!SystemRandomBytes(bytes, byteCount)) return false;
  BigDecode(a.data(), MAX_BIG_DIGITS, bytes, byteCount);
  WipeBytes(bytes, byteCount);
  // Whole bytes can bring up to 7 bits too many: 60 bits take 8 bytes, and the mask clears the top
  // 4.
  if (bits % BIG_DIGIT_BITS != 0) a[bits / BIG_DIGIT_BITS] &= (BigDigit(1) << bits % BIG_DIGIT_BITS) - 1;
  return true;
}

bool HasSmallFactor(const Number& candidate) {
  for (uint32_t prime : SmallOddPrimes()) {
    // This would refuse a small prime itself too, but candidates have at least 64 bits, half of
    // kMinKeyBits.
    if (RemainderBySmall(candidate, prime) == 0) return true;
  }
  return false;
}

// gcd(e, p - 1) = 1, so that e has an inverse modulo (p - 1)(q - 1).
bool ExponentFitsPrime(const Number& prime, uint32_t publicExponent) {
  // Adding e - 1 in place of subtracting 1 avoids going below zero when e divides p. With e = 3, p
  // = 7 gives 1 + 2 = 3, so gcd(0, 3) = 3 and p is refused; p = 11 gives 4, so gcd(1, 3) = 1 and
  // it passes.
  const uint64_t primeMinusOne = uint64_t(RemainderBySmall(prime, publicExponent)) + publicExponent - 1;
  return std::gcd(uint32_t(primeMinusOne % publicExponent), publicExponent) == 1;
}

// Miller-Rabin with random bases from 2 to candidate - 2; candidate is odd.
Primality MillerRabin(const Number& candidate, uint32_t bits) {
  const uint32_t digits = (bits + BIG_DIGIT_BITS - 1) / BIG_DIGIT_BITS;
  Number minusOne{};
  BigSub(minusOne.data(), candidate.data(), SmallNumber(1).data(), digits);
  // minusOne = odd * 2^twos
  Number odd = minusOne;
  uint32_t twos = 0;
  // Ends because an odd candidate above 1 makes minusOne even and not zero, so twos is at least 1.
  // For 13, 12 = 3 * 2^2.
  for (; (odd[0] & 1) == 0; ++twos) BigShiftRight(odd.data(), odd.data(), 1, digits);

  for (int round = 0; round < kMillerRabinRounds; ++round) {
    Number base{};
    // 0 is no base at all, and 1 and candidate - 1 pass for every odd candidate, so they would
    // waste the round and are drawn again.
    do {
      if (!RandomNumber(base, bits)) return Primality::NoRandomness;
      BigMod(base.data(), base.data(), digits, candidate.data(), digits);
    } while (BigCmp(base.data(), SmallNumber(2).data(), digits) < 0 ||
             BigCmp(base.data(), minusOne.data(), digits) == 0);

    Number y{};
    BigModExp(y.data(), base.data(), odd.data(), digits, candidate.data(), digits);
    if (IsSmallNumber(y, 1, digits) || BigCmp(y.data(), minusOne.data(), digits) == 0) continue;
    uint32_t squarings = 1;
    // At most twos - 1 squarings are left to try; with twos = 1 the loop does not run and the base
    // proves the candidate composite.
    for (; squarings < twos; ++squarings) {
      BigModMult(y.data(), y.data(), y.data(), candidate.data(), digits);
      if (BigCmp(y.data(), minusOne.data(), digits) == 0) break;
      // A 1 reached without passing minusOne means a square root of 1 other than 1 and -1, which a
      // prime modulus does not have.
      if (IsSmallNumber(y, 1, digits)) return Primality::Composite;
    }
    // The break above leaves squarings below twos, so equality means that minusOne never came up.
    if (squarings == twos) return Primality::Composite;
  }
  return Primality::ProbablyPrime;
}

bool GeneratePrime(Number& prime, uint32_t bits, uint32_t publicExponent) {
  for (;;) {
    if (!RandomNumber(prime, bits)) return false;
    // The top two bits make the product of two such primes exactly twice as long.
    const uint32_t top = bits - 1;
    // Both primes are then at least 3/4 of 2^bits, and their product at least 9/16 of 2^(2 *
    // bits), which is above the half needed for full length.
    prime[top / BIG_DIGIT_BITS] |= BigDigit(1) << top % BIG_DIGIT_BITS;
    prime[(top - 1) / BIG_DIGIT_BITS] |= BigDigit(1) << (top - 1) % BIG_DIGIT_BITS;
    prime[0] |= 1;
    if (HasSmallFactor(prime) || !ExponentFitsPrime(prime, publicExponent)) continue;
    const Primality verdict = MillerRabin(prime, bits);
    if (verdict != Primality::Composite) return verdict == Primality::ProbablyPrime;
  }
}

// Every number of a key in the making, wiped when done.
struct KeyNumbers {
  Number p{}, q{}, n{}, pMinusOne{}, qMinusOne{}, phi{}, d{}, dp{}, dq{}, qInv{};
  WideNumber kPhi{}, quotient{};

  ~KeyNumbers() { WipeBytes(this, sizeof *this); }
};

// d = e^-1 mod phi without a big-number inverse: with k = -phi^-1 mod e, the
// number k * phi + 1 is a multiple of e, and its quotient by e is d.
void PrivateExponent(KeyNumbers& w, uint32_t publicExponent) {
  // The inverse lies in 1 to e - 1, and so does k. For e = 3 and phi = 20: 20 mod 3 = 2, whose
  // inverse is 2, so k = 1, k * phi + 1 = 21 and d = 7.
  const uint32_t k = publicExponent - SmallInverse(RemainderBySmall(w.phi, publicExponent), publicExponent);
  BigMult(w.kPhi.data(), SmallNumber(k).data(), w.phi.data(), kModulusDigits);
  w.kPhi[0] |= 1;  // phi is even, so adding one cannot carry
  Number remainder{};
  // k is a single digit, so the product is at most one digit longer than phi; k below e keeps the
  // quotient below phi, so it fits in d.
  BigDiv(w.quotient.data(), remainder.data(), w.kPhi.data(), kModulusDigits + 1, SmallNumber(publicExponent).data(), 1);
  BigAssign(w.d.data(), w.quotient.data(), kModulusDigits);
}

// The order matters: phi needs both reduced primes, the private exponent needs phi, and dp and dq
// need d.
void DeriveKey(KeyNumbers& w, uint32_t publicExponent) {
  BigMult(w.n.data(), w.p.data(), w.q.data(), kPrimeDigits);
  BigSub(w.pMinusOne.data(), w.p.data(), SmallNumber(1).data(), kPrimeDigits);
  BigSub(w.qMinusOne.data(), w.q.data(), SmallNumber(1).data(), kPrimeDigits);
  BigMult(w.phi.data(), w.pMinusOne.data(), w.qMinusOne.data(), kPrimeDigits);
  PrivateExponent(w, publicExponent);
  BigMod(w.dp.data(), w.d.data(), kModulusDigits, w.pMinusOne.data(), kPrimeDigits);
  BigMod(w.dq.data(), w.d.data(), kModulusDigits, w.qMinusOne.data(), kPrimeDigits);
  // p is prime, so q^(p - 2) is the inverse of q modulo p.
  Number pMinusTwo{};
  BigSub(pMinusTwo.data(), w.p.data(), SmallNumber(2).data(), kPrimeDigits);
  BigModExp(w.qInv.data(), w.q.data(), pMinusTwo.data(), kPrimeDigits, w.p.data(), kPrimeDigits);
}

// The caller's key is first touched here, so a generation that fails leaves it as it was.
void StoreKey(const KeyNumbers& w, uint32_t bits, uint32_t publicExponent, RsaPrivateKey& key) {
  key.bits = bits;
  BigEncode(key.modulus, sizeof key.modulus, w.n.data(), kModulusDigits);
  BigEncode(key.publicExponent, sizeof key.publicExponent, SmallNumber(publicExponent).data(), 1);
  BigEncode(key.privateExponent, sizeof key.privateExponent, w.d.data(), kModulusDigits);
  BigEncode(key.p, sizeof key.p, w.p.data(), kPrimeDigits);
  BigEncode(key.q, sizeof key.q, w.q.data(), kPrimeDigits);
  BigEncode(key.dp, sizeof key.dp, w.dp.data(), kPrimeDigits);
  BigEncode(key.dq, sizeof key.dq, w.dq.data(), kPrimeDigits);
  BigEncode(key.qInv, sizeof key.qInv, w.qInv.data(), kPrimeDigits);
}

}  // namespace

bool RsaGenerateKey(uint32_t bits, uint32_t publicExponent, RsaPrivateKey& key) {
  // An odd length could not be split into two primes of equal size.
  if (bits < kMinKeyBits || bits > RSA_MAX_MODULUS_BITS || bits % 2 != 0) return false;
  // p - 1 is even, so an even exponent shares the factor 2 with it and the prime search would not
  // end.
  if (publicExponent < 3 || publicExponent % 2 == 0) return false;
  KeyNumbers w;
  if (!GeneratePrime(w.p, bits / 2, publicExponent)) return false;
  // With p equal to q, (p - 1)(q - 1) would not be the phi of their product, and q would have no
  // inverse modulo p.
  do {
    if (!GeneratePrime(w.q, bits / 2, publicExponent)) return false;
  } while (w.p == w.q);
  DeriveKey(w, publicExponent);
  StoreKey(w, bits, publicExponent, key);
  return true;
}

}  // namespace vzn
