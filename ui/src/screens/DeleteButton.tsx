import { Trash2Icon } from "lucide-react";
import { useRef, useState } from "react";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
  AlertDialogTrigger,
} from "@/components/ui/alert-dialog";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { TooltipIconButton } from "@/screens/TooltipIconButton";

export interface DeleteButtonProps {
  itemName: string;
  onConfirm: () => void;
  label?: string;
  title?: string;
  description?: string;
  confirmLabel?: string;
  confirm?: boolean;
}

export function DeleteButton({
  itemName,
  onConfirm,
  label = `Delete ${itemName}`,
  title = `Delete ${itemName}?`,
  description = `Are you sure you want to delete ${itemName}? This action cannot be undone.`,
  confirmLabel = "Delete",
  confirm = true,
}: DeleteButtonProps) {
  if (!confirm) {
    return <TooltipIconButton icon={Trash2Icon} tooltip={label} variant="destructive" onClick={onConfirm} />;
  }
  return (
    <ConfirmedDeleteButton
      label={label}
      title={title}
      description={description}
      confirmLabel={confirmLabel}
      onConfirm={onConfirm}
    />
  );
}

function ConfirmedDeleteButton({
  label,
  title,
  description,
  confirmLabel,
  onConfirm,
}: Required<Pick<DeleteButtonProps, "label" | "title" | "description" | "confirmLabel" | "onConfirm">>) {
  const trigger = useRef<HTMLButtonElement>(null);
  const [tooltipOpen, setTooltipOpen] = useState(false);
  // The closing dialog gives the focus back to the button; the tooltip that focus would open
  // stays shut, since what it named is over.
  const returningFocus = useRef(false);
  const giveFocusBack = (event: Event) => {
    event.preventDefault();
    returningFocus.current = true;
    trigger.current?.focus();
    returningFocus.current = false;
  };
  return (
    <AlertDialog>
      <Tooltip open={tooltipOpen} onOpenChange={(open) => setTooltipOpen(open && !returningFocus.current)}>
        <TooltipTrigger asChild>
          <AlertDialogTrigger asChild>
            <Button ref={trigger} variant="destructive" size="icon-sm" aria-label={label}>
              <Trash2Icon aria-hidden />
            </Button>
          </AlertDialogTrigger>
        </TooltipTrigger>
        <TooltipContent>{label}</TooltipContent>
      </Tooltip>
      <AlertDialogContent onCloseAutoFocus={giveFocusBack}>
        <AlertDialogHeader>
          <AlertDialogTitle>{title}</AlertDialogTitle>
          <AlertDialogDescription>{description}</AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <AlertDialogAction variant="destructive" onClick={onConfirm}>
            {confirmLabel}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
