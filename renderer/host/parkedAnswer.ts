// Reading a parked answer: the host serves it from an address of the page's
// own scheme, compressed as raw deflate. Shared by the page's bridge module
// and the workers that read such answers off the page's thread.

/** The envelope's text at `address`; rejects when it cannot be fetched or inflated. */
export async function fetchParkedText(address: string): Promise<string> {
  const response = await fetch(address);
  if (!response.ok || response.body === null) throw new Error(`${response.status}`);
  const inflated = response.body.pipeThrough(new DecompressionStream("deflate-raw"));
  return await new Response(inflated).text();
}

/** What the page asks the reader worker. */
export interface ParkedRead {
  address: string;
}

/** What the reader worker answers: the text, or that it could not read it. */
export type ParkedReadResult = { text: string } | { failed: true };
