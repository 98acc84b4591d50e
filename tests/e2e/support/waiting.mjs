// The waits the end-to-end tests share. A page that re-renders, reloads or
// hides a window answers the driver with errors that only mean "not now";
// a wait asks again until its deadline, and only the deadline fails, with
// the name of what was awaited and the last such answer. Every other error
// (a fault in the test's own code, an invalid selector, a script that
// throws in the page, a driver that is gone) fails at once.
//
// A page element found in one call and used in the next may have been
// replaced in between, so the helpers below repeat their whole find-and-act
// inside the wait, from the document down, instead of handing out elements.
import { error } from "selenium-webdriver";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What WebKitWebDriver answers while a page moves (seen on WebKitGTK 2.50):
// - an element the page replaced between its find and its use, or while
//   findElements was listing it: StaleElementReferenceError;
// - an element not drawn yet: NoSuchElementError;
// - a window that is gone: NoSuchWindowError;
// - an asynchronous script, or one that waits on a promise, cut short by a
//   reload: NoSuchFrameError ("Callback was not called before the unload
//   event"); a plain script sent during a reload waits for the new page;
// - an element still hidden by a transition, or covered by a layer on its
//   way out: ElementNotInteractableError, ElementClickInterceptedError.
const pageInMotionErrors = [
  error.StaleElementReferenceError,
  error.NoSuchElementError,
  error.NoSuchWindowError,
  error.NoSuchFrameError,
  error.ElementNotInteractableError,
  error.ElementClickInterceptedError,
];

/** Whether `reason` is an answer of a page in motion, worth asking again. */
function isPageInMotion(reason) {
  return pageInMotionErrors.some((kind) => reason instanceof kind);
}

const pollIntervalMs = 100;

// Runs `probe` and answers { value } or { error }, or null when it has not
// answered by `deadline`: a driver call can hang (a click that hides its own
// window never returns), and the wait's deadline must still hold.
async function probeBefore(probe, deadline) {
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve(null), Math.max(deadline - Date.now(), 0));
  });
  const answer = Promise.resolve()
    .then(probe)
    .then(
      (value) => ({ value }),
      (reason) => ({ error: reason }),
    );
  try {
    return await Promise.race([answer, late]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Polls `probe` until it answers a truthy value, which it answers. A probe
 * that meets a page in motion is asked again; any other error is thrown as
 * it came. At the deadline the wait fails, naming `what` and the last
 * error seen (also kept as the error's `cause`).
 */
export async function until(what, probe, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    const answer = await probeBefore(probe, deadline);
    if (answer === null) {
      throw giveUp(
        what,
        timeoutMs,
        lastError,
        "the last probe had not answered",
      );
    }
    if ("error" in answer) {
      if (!isPageInMotion(answer.error)) throw answer.error;
      lastError = answer.error;
    } else if (answer.value) {
      return answer.value;
    }
    const left = deadline - Date.now();
    if (left <= 0) throw giveUp(what, timeoutMs, lastError);
    await sleep(Math.min(pollIntervalMs, left));
  }
}

function giveUp(what, timeoutMs, lastError, note) {
  const details = [];
  if (lastError)
    details.push(`last error seen: ${lastError.name}: ${lastError.message}`);
  if (note) details.push(note);
  const suffix = details.length ? `; ${details.join("; ")}` : "";
  return new Error(
    `gave up waiting for ${what} after ${timeoutMs} ms${suffix}`,
    { cause: lastError },
  );
}

/**
 * Runs `action` until it goes through without meeting a page in motion and
 * answers what it answered, whatever that is (false, "" and 0 included).
 */
export async function steadily(what, action, timeoutMs) {
  const { value } = await until(
    what,
    async () => ({ value: await action() }),
    timeoutMs,
  );
  return value;
}

/** Clicks the element at `locator` once it is there and takes the click. */
export function clickWhenReady(driver, locator, timeoutMs) {
  return steadily(
    `a click on ${locator}`,
    async () => (await driver.findElement(locator)).click(),
    timeoutMs,
  );
}

/** Types `text` into the element at `locator` once it is there. */
export function typeInto(driver, locator, text, timeoutMs) {
  return steadily(
    `typing into ${locator}`,
    async () => (await driver.findElement(locator)).sendKeys(text),
    timeoutMs,
  );
}

/** The visible text of the element at `locator`, once it is there. */
export function textOf(driver, locator, timeoutMs) {
  return steadily(
    `the text of ${locator}`,
    async () => (await driver.findElement(locator)).getText(),
    timeoutMs,
  );
}

/** An attribute (or property, as WebDriver reads it) of the element at `locator`. */
export function attributeOf(driver, locator, name, timeoutMs) {
  return steadily(
    `the ${name} of ${locator}`,
    async () => (await driver.findElement(locator)).getAttribute(name),
    timeoutMs,
  );
}

/** Whether the checkbox or option at `locator` is selected. */
export function isSelected(driver, locator, timeoutMs) {
  return steadily(
    `whether ${locator} is selected`,
    async () => (await driver.findElement(locator)).isSelected(),
    timeoutMs,
  );
}

/** How many elements match `locator` now. */
export function countOf(driver, locator, timeoutMs) {
  return steadily(
    `the count of ${locator}`,
    async () => (await driver.findElements(locator)).length,
    timeoutMs,
  );
}

/** The text of the first element matching `locator`, or "" when there is none. */
export function firstTextOf(driver, locator, timeoutMs) {
  return steadily(
    `the text of the first ${locator}`,
    async () => {
      const [first] = await driver.findElements(locator);
      return first ? first.getText() : "";
    },
    timeoutMs,
  );
}
