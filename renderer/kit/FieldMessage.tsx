import { TriangleAlert } from "lucide-react";

/**
 * What is wrong with a field's text, under it; the field names it as its
 * description. It is said as it appears, when the user has moved on from
 * the field: a block added to a live region is what the engine tells the
 * accessibility bus of. The words are in the theme's text colour, which
 * reads on every card (a rose text read 3.7:1 on Aero's dark ones); the
 * sign and the field's edge say that it is an error.
 */
export function FieldMessage({ id, message }: { id: string; message: string | null }) {
  return (
    <div aria-live="polite">
      {message !== null && (
        <p id={id} className="field-message">
          <TriangleAlert aria-hidden="true" className="field-message-sign" />
          {message}
        </p>
      )}
    </div>
  );
}
