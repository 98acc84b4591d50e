// A worker that reads parked answers' parts for the page, one per message:
// fetching the compressed bytes and inflating megabytes of them takes the
// page's thread longer than parsing the text does, and at start-up that
// thread is busy drawing the first view. Each text comes back in one message.
import { fetchParkedText, type ParkedRead, type ParkedReadResult } from "./parkedAnswer";

self.onmessage = async (event: MessageEvent<ParkedRead>) => {
  let result: ParkedReadResult;
  try {
    result = { text: await fetchParkedText(event.data.address) };
  } catch {
    result = { failed: true };
  }
  self.postMessage(result);
};
